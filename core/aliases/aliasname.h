#ifndef ALIASNAME_H
#define ALIASNAME_H

#include <QString>
#include <QStringView>

// Alias names as the mail system reads them from an aliases file.

// What a name holds that matters to the mail system, one look for all.
enum AliasNameTrait : unsigned {
    // Whitespace, a control character or one of ( ) < > [ ] @ % , ; : \ "
    // which only a quoted name keeps, or a "#" first, which would make the
    // line a comment.
    NeedsQuotes = 1,
    HoldsAt = 2,          // "@": the mail system takes local names only
    NeedsFolding = 4,     // its key differs from the name
    HoldsTab = 8,         // which the mail system stores as a space
    HoldsRouting = 16,    // "%" or "!", which the mail system rewrites into a remote address
    PastAscii = 32,       // a character past ASCII, which not every mail system takes
};
unsigned aliasNameTraits(QStringView name);
// The same for a name as size bytes of UTF-8 at name.
unsigned aliasNameTraits(const char *name, int size);

// name as it stands before the colon of an alias line: unchanged when it
// needs no quotes, otherwise in double quotes with \ and " escaped:
//     Mixed Case  gives  "Mixed Case"      a"b  gives  "a\"b"
QString quotedAliasName(const QString &name);

// What the mail system compares when it looks a name up: letters folded
// as it folds them (straße and STRASSE are one name), and a tab, which it
// reads as a space even in quotes, a space. Two names with the same key
// are one alias.
QString aliasNameKey(const QString &name);

#endif // ALIASNAME_H
