#ifndef TABLEGENERATOR_H
#define TABLEGENERATOR_H

#include "testsupport.h"

// Small random tables, the same for the same seed. Their fields come from
// a few words that are also row kinds and rule keys, so that rules meet
// each other, rewrite kinds, delete keys and now and then never settle.
TextTable generateTable(quint32 seed);

// Tables of rules that use each other, over keys that are no row kind and
// mostly given once: nested lists, chains, deletions, and now and then a
// key given twice or a rule that leads back to itself.
TextTable generateRuleTable(quint32 seed);

// Tables whose rules each rename one word to another (R,key,value), over a
// few words given as keys again and again, leading back to each other and
// now and then to a row kind or to themselves.
TextTable generateRenameTable(quint32 seed);

#endif // TABLEGENERATOR_H
