#ifndef PLAINEXPANSION_H
#define PLAINEXPANSION_H

#include "testsupport.h"

// Rule expansion done step by step, the slow obvious way: every rule scans
// every row, each search starts again at the row's first field.
struct PlainExpansion
{
    enum Outcome {
        Settled,
        Endless, // a replacement brought back the key it replaced: the steps never end
        GaveUp,  // more than maxReplacements replacements, for whatever reason
    };
    TextTable table;
    Outcome outcome = Settled;
};

PlainExpansion expandPlainly(TextTable table, qint64 maxReplacements);

#endif // PLAINEXPANSION_H
