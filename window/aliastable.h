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
        QString members; // as written; none for a removed alias
        int row = 0;     // its CSV line or sheet row; 0 for a removed alias
        State state = NotCompared;
        int change = -1; // a changed or removed alias: in changes()
    };

    // The alias lines of the last load, and the warnings among its
    // messages; nothing compared yet.
    static AliasTable of(const Conversion &conversion, const Messages &messages);
    // The same lines against the file a preview looked at.
    AliasTable comparedWith(const ChangePreview &preview) const;

    int size() const { return aliases.size(); }
    const Alias &at(int i) const { return aliases.at(i); }
    QStringList warningsOf(const Alias &alias) const { return alias.row > 0 ? warnings.value(alias.row) : QStringList(); }
    // The old and new members of a changed or removed alias.
    const AliasDiff::Change *changeOf(const Alias &alias) const
    {
        return alias.change >= 0 ? &changes.at(alias.change) : nullptr;
    }
    // Whether rows are a workbook's rows rather than CSV lines.
    bool sheetRows() const { return fromSheet; }

    int count(State state) const { return counts[state]; }
    int aliasesWithWarnings() const { return warned; }
    // Why the states are not known, when they are not.
    const QString &notCompared() const { return whyNotCompared; }

private:
    QVector<Alias> aliases;
    int lineAliases = 0; // the table's, before the removed ones
    // Which of them the mail system reads as an alias line of its own.
    QVector<int> readLines;
    QHash<int, QStringList> warnings;
    QVector<AliasDiff::Change> changes;
    int counts[NotCompared + 1] = {};
    int warned = 0;
    bool fromSheet = false;
    QString whyNotCompared;
};

#endif // ALIASTABLE_H
