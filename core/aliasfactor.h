#ifndef ALIASFACTOR_H
#define ALIASFACTOR_H

#include "core/conversion.h"

struct FactorResult
{
    int rules = 0;           // rule rows made
    qint64 fieldsSaved = 0;  // fields the table has fewer, its rule rows counted
};

// Writes member lists that several alias rows of table share once, as a
// rule row ("R", key, members...) placed before the first alias using it,
// and lets the aliases use the key. A list becomes a rule only when that
// makes the table shorter. Keys are made from the names using them
// ("list:staff+sales", "list:staff+3more") and differ from every field of
// the table, since a rule replaces a field equal to its key wherever it
// stands. The table converts to the same lines as before.
FactorResult factorMemberLists(Conversion::Table &table);

#endif // ALIASFACTOR_H
