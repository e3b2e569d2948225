#include "core/aliases/aliasdiff.h"
#include "core/aliases/aliasrecords.h"
#include "core/aliases/deliverytargets.h"
#include "core/timing.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstring>
#include <functional>
#include <deque>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// The comparison is only a report: a file past this size, a line past the
// length the aliases reader takes (read as the mail system reads it, a line
// takes many times its size in memory), or memory running out, skips it.
// Neither file is ever whole in memory; the old one's index takes about 50
// bytes an alias.
const qint64 maximumComparedSize = qint64(1) << 30;
const size_t maximumLineLength = size_t(1) << 24; // as the aliases reader

// A report of a whole new table lists the first changes only.
const int maximumDetails = 1000;

} // namespace

// An alias is changed when the mail system delivers its mail to other
// targets, not when only the spelling differs (an empty member, quotes).
// The old file is indexed first: the key of each alias, and where its line
// is. The new lines then come piece by piece, each compared as bytes with
// the old line of its name, read again from the file (mostly in the same
// order): only the lines that differ are read as the mail system reads
// them. Neither file is ever whole in memory.
class AliasDiff::Comparison
{
public:
    Comparison(QFile &old, const std::atomic<bool> *stop) : file(old), stop(stop) { }

    // False (and errorString()) when the old file can't be read, or the
    // comparison is stopped.
    bool readOld()
    {
        QByteArray buffer(chunkSize, Qt::Uninitialized);
        size_t kept = 0;
        qint64 bufferAt = 0; // where in the file the buffer starts
        for (;;) {
            const qint64 got = file.read(buffer.data() + kept, buffer.size() - qint64(kept));
            if (got < 0)
                return false;
            const size_t filled = kept + size_t(got);
            const size_t taken = AliasRecords::split(buffer.constData(), filled, got == 0,
                                                     [this, bufferAt](std::string_view line, size_t at, bool joined) {
                                                         addOld(line, bufferAt + qint64(at), joined);
                                                     });
            if (got == 0)
                return true;
            if (stopped())
                return false;
            kept = filled - taken;
            std::memmove(buffer.data(), buffer.constData() + taken, kept);
            bufferAt += qint64(taken);
            if (kept == size_t(buffer.size())) {
                if (kept > maximumLineLength) {
                    tooLong = true;
                    return false;
                }
                buffer.resize(buffer.size() * 2); // a line longer than the buffer
            }
        }
    }

    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
    // Whether a line was longer than the comparison takes.
    bool lineTooLong() const { return tooLong; }

    // False when the old file can't be read again.
    bool take(const QByteArray &text)
    {
        AliasRecords::split(text.constData(), size_t(text.size()), true,
                            [this](std::string_view line, size_t, bool) { takeNew(line); });
        return readable;
    }

    AliasDiff finish()
    {
        for (size_t i = 0; i < aliases.size() && readable; ++i) {
            if (!aliases[i].seen) {
                const AliasEntry entry = AliasRecords::entry(oldLine(aliases[i]));
                note(removed, tr("- %1: %2").arg(entry.name(), entry.value()));
            }
        }
        AliasDiff diff;
        if (tooLong) {
            diff.whySkipped = tooLongReason();
            return diff;
        }
        if (!readable) {
            diff.whySkipped = file.error() != QFileDevice::NoError ? file.errorString()
                                                                   : tr("the old file changed while it was read");
            return diff;
        }
        diff.wasCompared = true;
        diff.oldAliases = int(aliases.size());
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

    static QString tooLongReason()
    {
        return tr("a line is longer than %1 MiB").arg(maximumLineLength >> 20);
    }

private:
    static constexpr int chunkSize = 1 << 20;

    // The alias the mail system keeps of a name in the old file. Its sizes
    // fit 32 bits in a file of the size compared.
    struct OldAlias
    {
        qint64 at = 0;      // where its line starts in the file
        uint32_t size = 0;
        int32_t joined = -1; // a line joined: in joinedLines
        uint32_t keyAt = 0;  // its key in keyBytes
        uint32_t keySize : 31;
        uint32_t seen : 1;   // the name is in the new file
        OldAlias() : keySize(0), seen(0) { }
    };

    struct Changes
    {
        int count = 0;
        QStringList listed;
    };

    void addOld(std::string_view line, qint64 at, bool joined)
    {
        if (line.size() > maximumLineLength) {
            tooLong = true;
            readable = false;
            return;
        }
        // Only the first of two equal names counts.
        if (!AliasRecords::key(line, key))
            return;
        const size_t hash = std::hash<std::string_view>()(key);
        if (find(key, hash) >= 0)
            return;
        OldAlias alias;
        alias.at = at;
        alias.size = uint32_t(line.size());
        if (joined) {
            alias.joined = int32_t(joinedLines.size());
            joinedLines.emplace_back(line);
        }
        alias.keyAt = uint32_t(keyBytes.size());
        alias.keySize = uint32_t(key.size());
        keyBytes += key;
        aliases.push_back(alias);
        if (aliases.size() * 2 > buckets.size())
            rehash();
        else
            insert(uint32_t(aliases.size() - 1), hash);
    }

    void takeNew(std::string_view line)
    {
        if (line.size() > maximumLineLength) {
            tooLong = true;
            readable = false;
            return;
        }
        // A file made again from a table changed in a few rows has mostly
        // the old lines in the old order: the next old alias is likely
        // this line, and then its first.
        if (next < aliases.size()) {
            OldAlias &alias = aliases[next];
            if (!alias.seen && alias.size == line.size() && oldLine(alias) == line) {
                alias.seen = 1;
                ++next;
                return;
            }
        }
        if (!AliasRecords::key(line, key))
            return;
        const int old = find(key, std::hash<std::string_view>()(key));
        // Only the first of two equal names counts.
        if (old < 0) {
            if (addedKeys.insert(key).second) {
                const AliasEntry entry = AliasRecords::entry(line);
                note(added, tr("+ %1: %2").arg(entry.name(), entry.value()));
            }
            return;
        }
        next = size_t(old) + 1;
        OldAlias &alias = aliases[size_t(old)];
        if (alias.seen)
            return;
        alias.seen = 1;
        if (alias.size == line.size() && oldLine(alias) == line)
            return;
        if (!readable)
            return;
        const AliasEntry entry = AliasRecords::entry(line);
        const AliasEntry was = AliasRecords::entry(oldLine(alias));
        if (was.valueBytes != entry.valueBytes && deliveryTargets(was.valueBytes) != deliveryTargets(entry.valueBytes))
            note(changed, tr("~ %1: %2 -> %3").arg(entry.name(), was.value(), entry.value()));
    }

    // The old aliases by key, in open addressing: a bucket holds the top
    // bits of the key's hash and the alias's place plus one (0: empty).
    int find(std::string_view key, size_t hash) const
    {
        if (buckets.empty())
            return -1;
        const size_t mask = buckets.size() - 1;
        const uint32_t tag = uint32_t(uint64_t(hash) >> 32);
        for (size_t i = hash & mask; buckets[i].alias; i = (i + 1) & mask) {
            if (buckets[i].tag != tag)
                continue;
            const OldAlias &alias = aliases[buckets[i].alias - 1];
            if (std::string_view(keyBytes).substr(alias.keyAt, alias.keySize) == key)
                return int(buckets[i].alias - 1);
        }
        return -1;
    }

    void insert(uint32_t alias, size_t hash)
    {
        const size_t mask = buckets.size() - 1;
        size_t i = hash & mask;
        while (buckets[i].alias)
            i = (i + 1) & mask;
        buckets[i] = Slot{ uint32_t(uint64_t(hash) >> 32), alias + 1 };
    }

    void rehash()
    {
        buckets.assign(qMax(size_t(1024), buckets.size() * 2), Slot());
        const std::string_view keys(keyBytes);
        for (size_t a = 0; a < aliases.size(); ++a)
            insert(uint32_t(a), std::hash<std::string_view>()(keys.substr(aliases[a].keyAt, aliases[a].keySize)));
    }

    // The old line of an alias, read again: through a window that moves
    // on through the file while the lines come in its order, or alone.
    std::string_view oldLine(const OldAlias &alias)
    {
        if (alias.joined >= 0)
            return joinedLines[size_t(alias.joined)];
        const qint64 windowEnd = windowAt + window.size();
        if (alias.at < windowAt || alias.at + qint64(alias.size) > windowEnd) {
            const bool onward = alias.at >= windowAt && alias.at < windowEnd + chunkSize;
            const qint64 size = onward ? qMax(qint64(alias.size), qint64(chunkSize)) : qint64(alias.size);
            window.resize(int(size));
            const qint64 got = file.seek(alias.at) ? file.read(window.data(), size) : -1;
            window.resize(int(qMax(got, qint64(0))));
            windowAt = alias.at;
            if (got < qint64(alias.size)) {
                readable = false;
                return std::string_view();
            }
        }
        return std::string_view(window.constData() + (alias.at - windowAt), alias.size);
    }

    void note(Changes &changes, const QString &text)
    {
        ++changes.count;
        if (listedCount < maximumDetails) {
            changes.listed.append(text);
            ++listedCount;
        }
    }

    QFile &file;
    const std::atomic<bool> *stop;
    bool readable = true;
    bool tooLong = false;
    QByteArray window;
    qint64 windowAt = 0;
    struct Slot
    {
        uint32_t tag = 0;
        uint32_t alias = 0;
    };
    // The old aliases in the old file's order, their keys, and the buckets
    // that find them by key.
    std::vector<OldAlias> aliases;
    std::string keyBytes;
    std::vector<Slot> buckets;
    size_t next = 0; // the old alias that the next new line likely is
    std::deque<std::string> joinedLines;
    std::unordered_set<std::string> addedKeys;
    std::string key;
    Changes added;
    Changes removed;
    Changes changed;
    int listedCount = 0;
};

AliasDiff AliasDiff::compare(const QString &path, const Pieces &pieces, qint64 newSize)
{
    return compareUntil(path, pieces, newSize, nullptr);
}

AliasDiff AliasDiff::compareUntil(const QString &path, const Pieces &pieces, qint64 newSize,
                                  const std::atomic<bool> *stop)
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
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        Comparison comparison(file, stop);
        if (!file.open(QIODevice::ReadOnly) || !comparison.readOld()) {
            diff.whySkipped = comparison.lineTooLong() ? Comparison::tooLongReason()
                            : comparison.stopped()      ? QString()
                                                        : file.errorString();
            return diff;
        }
        qCDebug(lcTiming, "compare: index the old file: %lld ms", timer.restart());
        // The new lines never continue each other (none starts with a
        // blank), so each piece reads as it would in the whole file.
        qint64 size = 0;
        for (QByteArray text = pieces(); !text.isEmpty(); text = pieces()) {
            size += text.size();
            if (size > maximumComparedSize) {
                diff.whySkipped = newTooLarge;
                return diff;
            }
            if (!comparison.take(text))
                break;
            text.clear(); // lets the pieces reuse their buffer
        }
        qCDebug(lcTiming, "compare: the new lines: %lld ms", timer.restart());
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
