#ifndef TABLEGENERATOR_H
#define TABLEGENERATOR_H

#include "testsupport.h"

// Small random tables, the same for the same seed. Their fields come from
// a few words that are also row kinds and rule keys, so that rules meet
// each other, rewrite kinds, delete keys and now and then never settle.
Table generateTable(quint32 seed);

#endif // TABLEGENERATOR_H
