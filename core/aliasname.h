#ifndef ALIASNAME_H
#define ALIASNAME_H

#include <QString>
#include <QStringView>

// Alias names as the mail system reads them from an aliases file.

// Whether name must be quoted to be read as written: it holds whitespace,
// a control character or one of ( ) < > [ ] @ % , ; : \ "
bool aliasNameNeedsQuotes(QStringView name);

// name as it stands before the colon of an alias line: unchanged when it
// needs no quotes, otherwise in double quotes with \ and " escaped:
//     Mixed Case  gives  "Mixed Case"      a"b  gives  "a\"b"
QString quotedAliasName(const QString &name);

// What the mail system compares when it looks a name up: letters folded
// to lower case with the full Unicode folding (straße and STRASSE are one
// name), a tab read as a space. Two names with the same key are one alias.
QString aliasNameKey(const QString &name);

#endif // ALIASNAME_H
