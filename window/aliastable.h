#ifndef ALIASTABLE_H
#define ALIASTABLE_H

#include "core/aliases/aliasdiff.h"
#include "core/message.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class Conversion;
struct ChangePreview;

// What the window shows of a load: each alias line with the row it comes
// from and that row's warnings, and what a write would do to it in the
// aliases file "Make Aliases" replaces; the aliases a write would remove
// follow the table's. Made where the load ran, then only read.
class AliasTable
{
public:
    // Most telling first: the order of a sort by state.
    enum State : char { Removed, Changed, Added, Unchanged, Ignored, NotCompared };

    struct Alias
    {
        QString name;
        int row = 0; // its CSV line or sheet row; 0 for a removed alias
        State state = NotCompared;
        int change = -1; // a changed or removed alias: in changes()
        // Its members as written, as UTF-8 in a piece of the lines; none
        // for a removed alias.
        int piece = 0;
        int at = 0;
        int size = 0;
    };

    // The alias lines of the last load, and the warnings among its
    // messages; nothing compared yet.
    static AliasTable of(const Conversion &conversion, const Messages &messages);
    // The same lines against the file a preview looked at.
    AliasTable comparedWith(const ChangePreview &preview) const;

    int size() const { return aliases.size(); }
    // The aliases of the table's lines, before the removed ones.
    int lineAliasCount() const { return lineAliases; }
    const Alias &at(int i) const { return aliases.at(i); }
    // The members as written: made for the rows a view shows, since the
    // text of a large table's members runs to many megabytes.
    QString members(const Alias &alias) const;
    const char *membersData(const Alias &alias) const { return pieces.at(alias.piece).constData() + alias.at; }
    // Whether the members hold text, letter case aside; lower is text
    // with its ASCII letters in lower case.
    bool membersHold(const Alias &alias, const QString &text, const QByteArray &lower) const;
    // The order of two aliases' members, ASCII letter case aside.
    int compareMembers(const Alias &a, const Alias &b) const;
    QStringList warningsOf(const Alias &alias) const { return alias.row > 0 ? warnings.value(alias.row) : QStringList(); }
    // The old and new members of a changed or removed alias.
    const AliasDiff::Loss *changeOf(const Alias &alias) const
    {
        return alias.change >= 0 ? &changes.at(alias.change) : nullptr;
    }
    // Whether rows are a workbook's rows rather than CSV lines.
    bool sheetRows() const { return fromSheet; }

    int count(State state) const { return counts[state]; }
    // The warnings of the load, on these aliases or elsewhere.
    int warningCount() const { return warningsFound; }
    // Why the states are not known, when they are not.
    const QString &notCompared() const { return whyNotCompared; }

private:
    QVector<Alias> aliases;
    QVector<QByteArray> pieces; // the lines a write writes
    int lineAliases = 0; // the table's, before the removed ones
    // Which of them the mail system reads as an alias line of its own.
    QVector<int> readLines;
    QHash<int, QStringList> warnings;
    QVector<AliasDiff::Loss> changes;
    int counts[NotCompared + 1] = {};
    int warningsFound = 0;
    bool fromSheet = false;
    QString whyNotCompared;
};

#endif // ALIASTABLE_H
