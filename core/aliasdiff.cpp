/*
 * Reports how a new set of aliases lines differs from the file already on disk. Both sides go
 * through the AliasesFile parser, then are matched by name in each direction: new against old for
 * additions and changes, old against new for removals. An old file that can't be read, or is too
 * large, ends as a reason in the messages, not as a failure.
 */
#include "core/aliasdiff.h"
#include "core/aliasesfile.h"

#include <QFileInfo>

#include <new>

namespace {

// Reading an aliases file takes many times its size in memory (a single
// line of a million members, far more); the comparison is only a report,
// so a larger old file, or memory running out, skips it.
const qint64 maximumComparedSize = qint64(64) << 20;

} // namespace

AliasDiff AliasDiff::compare(const QString &path, const QStringList &lines)
{
    AliasDiff diff;
    const QFileInfo old(path);
    // With no old file the result carries no reason either, as there is nothing to compare.
    if (!old.exists())
        return diff;
    if (old.size() > maximumComparedSize) {
        diff.whySkipped = tr("the old file is larger than %1 MiB").arg(maximumComparedSize >> 20);
        return diff;
    }
    try {
        AliasesFile before;
        if (!before.read(path)) {
            diff.whySkipped = before.errorString();
            return diff;
        }
        // The new lines as the file will hold them.
        QByteArray text;
        for (const QString &line : lines) {
            text += line.toUtf8();
            text += '\n';
        }
        AliasesFile after;
        after.parse(text);
        return compare(before, after);
    } catch (const std::bad_alloc &) {
        // Drops anything gathered before memory ran out, so only the reason is reported.
        diff = AliasDiff();
        diff.whySkipped = tr("memory ran out");
        return diff;
    }
}

AliasDiff AliasDiff::compare(const AliasesFile &before, const AliasesFile &after)
{
    AliasDiff diff;
    diff.wasCompared = true;
    QStringList added;
    QStringList changed;
    for (const AliasEntry &entry : after.entries()) {
        // Entries marked duplicate are passed over in both loops, so they add nothing to the
        // counts.
        if (entry.duplicate)
            continue;
        const AliasEntry *old = before.find(entry.name);
        // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside a name or
        // value stays as it is.
        if (!old)
            added.append(tr("+ %1: %2").arg(entry.name, entry.value));
        else if (old->value != entry.value)
            changed.append(tr("~ %1: %2 -> %3").arg(entry.name, old->value, entry.value));
    }
    QStringList removed;
    for (const AliasEntry &entry : before.entries()) {
        if (!entry.duplicate && !after.find(entry.name))
            removed.append(tr("- %1: %2").arg(entry.name, entry.value));
    }
    diff.addedCount = added.size();
    diff.removedCount = removed.size();
    diff.changedCount = changed.size();
    diff.changes = added + removed + changed;
    return diff;
}

// Counts as a finished comparison, so messages() still gives the summary, with zeros, where a
// default result would give nothing.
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
