#ifndef ALIASDIFF_H
#define ALIASDIFF_H

#include "core/message.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

class AliasesFile;
class ConcurrentDiff;

// What replacing an aliases file changes for the mail system: the aliases
// added, removed, and changed (their members differ), both files read as
// the mail system reads them, so names are compared with letter case
// folded and only the first of two equal names counts.
//
//     AliasDiff diff = AliasDiff::compare("/etc/aliases", conversion.lines());
//     diff.summary()   gives "+1 added, -0 removed, ~2 changed"
//     diff.details()   gives "+ sales: ann, bob", "~ staff: ann -> ann, carl", ...
class AliasDiff
{
    Q_DECLARE_TR_FUNCTIONS(AliasDiff)

public:
    // The lines meant to replace a file, as UTF-8 bytes, each ended by a
    // line break: a few whole lines a call, then an empty array.
    using Pieces = std::function<QByteArray()>;

    // Compares the aliases file at path with the lines meant to replace
    // it. No file at path gives no comparison; a file that can't be read,
    // or either file past the size compared, gives none either, and says
    // why. newSize, when known, is the size of all pieces: a new file past
    // the size compared is then never read.
    static AliasDiff compare(const QString &path, const Pieces &pieces, qint64 newSize = -1);
    static AliasDiff compare(const QString &path, const QStringList &lines);
    // The comparison of a file with the very same lines.
    static AliasDiff unchanged();
    // No comparison with an old file that is there but can't be read, and why.
    static AliasDiff skipped(const QString &why);

    // Whether there was an old file to compare with, and it was read.
    bool compared() const { return wasCompared; }
    // Why an old file could not be compared with; empty otherwise.
    const QString &skipReason() const { return whySkipped; }

    int added() const { return addedCount; }
    int removed() const { return removedCount; }
    int changed() const { return changedCount; }
    // The aliases of the old file (the first of two equal names counts).
    int oldCount() const { return oldAliases; }

    QString summary() const;
    // One line per name: added, then removed, then changed ones, each in
    // its file's order; past the first thousand, a line that counts the
    // rest.
    const QStringList &details() const { return changes; }

    // The same changes one by one, the first thousand: the name and the
    // members before and after, as the mail system stores them (an added
    // alias has no old members, a removed one no new ones).
    struct Change
    {
        enum Type { Added, Removed, Changed };
        Type type = Added;
        QString name;
        QStringList oldMembers;
        QStringList newMembers;
    };
    const QVector<Change> &listed() const { return listedChanges; }

    // What the log shows: the summary, then each name as a detail; or that
    // the comparison was skipped; or nothing when there was no old file.
    Messages messages() const;

    // What became of each alias line of the new lines (those the mail
    // system reads as a line of its own: comment and blank lines left out),
    // in their order; empty when nothing was compared.
    enum LineState : char { Added, Changed, Unchanged, Ignored };
    const QByteArray &lineStates() const { return states; }
    // A removed or changed alias, its members as the mail system reads
    // them in the old file and in the new one (none: removed).
    struct Loss
    {
        QString name;
        QStringList before;
        QStringList after;
    };
    // The changed aliases, then the removed ones, in their files' order;
    // past the first 100000, only counted.
    const QVector<Loss> &losses() const { return lost; }

private:
    class Comparison;
    friend class ConcurrentDiff;

    // compare(), given up with no result as soon as stop is set.
    static AliasDiff compareUntil(const QString &path, const Pieces &pieces, qint64 newSize,
                                  const std::atomic<bool> *stop);

    bool wasCompared = false;
    QString whySkipped;
    int addedCount = 0;
    int removedCount = 0;
    int changedCount = 0;
    int oldAliases = 0;
    QStringList changes;
    QVector<Change> listedChanges;
    QByteArray states;
    QVector<Loss> lost;
};

#endif // ALIASDIFF_H
