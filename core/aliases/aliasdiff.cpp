#include "core/aliases/aliasdiff.h"
#include "core/aliases/aliasrecords.h"
#include "core/aliases/deliverytargets.h"

#include <QFile>
#include <QFileInfo>

#include <deque>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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
// Compares the new lines with the old file piece by piece, as bytes: a line
// equal to the old one of its name is the same alias, and only the lines
// that differ are read as the mail system reads them. Of the new file only
// the names not in the old one are kept.
class AliasDiff::Comparison
{
public:
    // Indexes the old file's logical lines by their keys; the first of two
    // equal names counts.
    explicit Comparison(const QByteArray &oldText)
    {
        before.split(oldText.constData(), size_t(oldText.size()));
        index.reserve(before.size());
        firstOfName.reserve(before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            if (!AliasRecords::key(before.at(i), key))
                continue;
            if (index.count(std::string_view(key)))
                continue;
            // Most lines spell their key as it is stored; the others' keys
            // are kept.
            std::string_view stored = before.at(i).substr(0, key.size());
            if (stored != key) {
                keys.push_back(key);
                stored = keys.back();
            }
            index.emplace(stored, int(firstOfName.size()));
            firstOfName.push_back(int(i));
        }
        seen.assign(firstOfName.size(), false);
    }

    void take(const QByteArray &text)
    {
        piece.clear();
        piece.split(text.constData(), size_t(text.size()));
        for (size_t i = 0; i < piece.size(); ++i) {
            const std::string_view line = piece.at(i);
            if (!AliasRecords::key(line, key))
                continue;
            const auto old = index.find(std::string_view(key));
            // Only the first of two equal names counts.
            if (old == index.end()) {
                if (!addedKeys.insert(key).second)
                    continue;
                const AliasEntry entry = AliasRecords::entry(line);
                note(added, tr("+ %1: %2").arg(entry.name, entry.value));
                continue;
            }
            if (seen[size_t(old->second)])
                continue;
            seen[size_t(old->second)] = true;
            const std::string_view oldLine = before.at(size_t(firstOfName[size_t(old->second)]));
            if (oldLine == line)
                continue;
            const AliasEntry entry = AliasRecords::entry(line);
            const AliasEntry was = AliasRecords::entry(oldLine);
            if (was.value != entry.value && deliveryTargets(was.value) != deliveryTargets(entry.value))
                note(changed, tr("~ %1: %2 -> %3").arg(entry.name, was.value, entry.value));
        }
    }

    AliasDiff finish()
    {
        for (size_t i = 0; i < firstOfName.size(); ++i) {
            if (!seen[i]) {
                const AliasEntry entry = AliasRecords::entry(before.at(size_t(firstOfName[i])));
                note(removed, tr("- %1: %2").arg(entry.name, entry.value));
            }
        }
        AliasDiff diff;
        diff.wasCompared = true;
        diff.oldAliases = int(firstOfName.size());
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

    AliasRecords before;
    // Old keys to their place in firstOfName: the logical line of the
    // alias the mail system keeps.
    std::unordered_map<std::string_view, int> index;
    std::vector<int> firstOfName;
    std::deque<std::string> keys; // keys not spelled so in the old file
    std::vector<bool> seen;       // of firstOfName: the name is in the new file
    std::unordered_set<std::string> addedKeys;
    AliasRecords piece;
    std::string key;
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
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            diff.whySkipped = file.errorString();
            return diff;
        }
        const QByteArray oldText = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            diff.whySkipped = file.errorString();
            return diff;
        }
        file.close();
        // The new lines never continue each other (none starts with a
        // blank), so each piece reads as it would in the whole file.
        Comparison comparison(oldText);
        qint64 size = 0;
        for (QByteArray text = pieces(); !text.isEmpty(); text = pieces()) {
            size += text.size();
            if (size > maximumComparedSize) {
                diff.whySkipped = newTooLarge;
                return diff;
            }
            comparison.take(text);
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
