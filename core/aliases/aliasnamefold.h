#ifndef ALIASNAMEFOLD_H
#define ALIASNAMEFOLD_H

#include <QString>

// The key under which the mail system stores an alias name: letter case
// folded the way Postfix folds it when it takes UTF-8: ICU's full case
// folding, which it calls itself, so "Straße" and "STRASSE" are one name.
// Two names are the same alias to the mail system exactly when their
// folded forms are equal.
QString foldAliasName(const QString &name);

#endif // ALIASNAMEFOLD_H
