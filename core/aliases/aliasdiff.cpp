#include "core/aliases/aliasdiff.h"
#include "core/aliases/aliasesfile.h"
#include "core/aliases/deliverytargets.h"

#include <QFileInfo>
#include <QSet>

#include <new>

namespace {

// Reading an aliases file takes many times its size in memory (a single
// line of a million members, far more); the comparison is only a report,
// so a larger file, or memory running out, skips it.
const qint64 maximumComparedSize = qint64(64) << 20;

// A report of a whole new table lists the first changes only.
const int maximumDetails = 1000;

} // namespace

// An alias is changed when the mail system delivers its mail to other
// targets, not when only the spelling differs (an empty member, quotes).
// Compares the new lines with the old file piece by piece: only the names
// of the new file are kept, not its aliases.
class AliasDiff::Comparison
{
public:
    explicit Comparison(const AliasesFile &before) : before(before) {}

    void take(const AliasesFile &piece)
    {
        for (const AliasEntry &entry : piece.entries()) {
            // Only the first of two equal names counts.
            if (entry.duplicate || seen.contains(entry.name))
                continue;
            seen.insert(entry.name);
            const AliasEntry *old = before.find(entry.name);
            if (!old)
                note(added, tr("+ %1: %2").arg(entry.name, entry.value));
            else if (old->value != entry.value && deliveryTargets(old->value) != deliveryTargets(entry.value))
                note(changed, tr("~ %1: %2 -> %3").arg(entry.name, old->value, entry.value));
        }
    }

    AliasDiff finish()
    {
        int oldCount = 0;
        for (const AliasEntry &entry : before.entries()) {
            oldCount += !entry.duplicate;
            if (!entry.duplicate && !seen.contains(before.foldedName(entry.name)))
                note(removed, tr("- %1: %2").arg(entry.name, entry.value));
        }
        AliasDiff diff;
        diff.wasCompared = true;
        diff.oldAliases = oldCount;
        diff.addedCount = added.count;
        diff.removedCount = removed.count;
        diff.changedCount = changed.count;
        diff.changes = added.listed + removed.listed + changed.listed;
        const int unlisted = added.count + removed.count + changed.count - diff.changes.size();
        if (unlisted > 0)
            diff.changes.append(unlisted == 1 ? tr("1 more change is not listed.")
                                              : tr("%1 more changes are not listed.").arg(unlisted));
        return diff;
    }

private:
    struct Changes
    {
        int count = 0;
        QStringList listed;
    };

    void note(Changes &changes, const QString &text)
    {
        ++changes.count;
        if (listedCount < maximumDetails) {
            changes.listed.append(text);
            ++listedCount;
        }
    }

    const AliasesFile &before;
    QSet<QString> seen;
    Changes added;
    Changes removed;
    Changes changed;
    int listedCount = 0;
};

AliasDiff AliasDiff::compare(const QString &path, const Pieces &pieces, qint64 newSize)
{
    AliasDiff diff;
    const QFileInfo old(path);
    if (!old.exists())
        return diff;
    if (old.size() > maximumComparedSize) {
        diff.whySkipped = tr("the old file is larger than %1 MiB").arg(maximumComparedSize >> 20);
        return diff;
    }
    const QString newTooLarge = tr("the new file is larger than %1 MiB").arg(maximumComparedSize >> 20);
    if (newSize > maximumComparedSize) {
        diff.whySkipped = newTooLarge;
        return diff;
    }
    try {
        AliasesFile before;
        if (!before.read(path)) {
            diff.whySkipped = before.errorString();
            return diff;
        }
        // The new lines never continue each other (none starts with a
        // blank), so each piece reads as it would in the whole file.
        Comparison comparison(before);
        AliasesFile piece;
        qint64 size = 0;
        for (QByteArray text = pieces(); !text.isEmpty(); text = pieces()) {
            size += text.size();
            if (size > maximumComparedSize) {
                diff.whySkipped = newTooLarge;
                return diff;
            }
            piece.parse(text);
            comparison.take(piece);
        }
        return comparison.finish();
    } catch (const std::bad_alloc &) {
        diff = AliasDiff();
        diff.whySkipped = tr("memory ran out");
        return diff;
    }
}

AliasDiff AliasDiff::compare(const QString &path, const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines) {
        text += line.toUtf8();
        text += '\n';
    }
    return compare(path, [&text] {
        QByteArray piece;
        piece.swap(text);
        return piece;
    });
}

AliasDiff AliasDiff::unchanged()
{
    AliasDiff diff;
    diff.wasCompared = true;
    return diff;
}

QString AliasDiff::summary() const
{
    return tr("+%1 added, -%2 removed, ~%3 changed").arg(addedCount).arg(removedCount).arg(changedCount);
}

Messages AliasDiff::messages() const
{
    Messages messages;
    if (!whySkipped.isEmpty())
        messages.append(Message{ Message::Info, 0, tr("The comparison with the old file was skipped: %1.").arg(whySkipped) });
    if (!wasCompared)
        return messages;
    messages.reserve(changes.size() + 1);
    messages.append(Message{ Message::Info, 0, summary() });
    for (const QString &change : changes)
        messages.append(Message{ Message::Detail, 0, change });
    return messages;
}
