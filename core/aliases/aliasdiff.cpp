#include "core/aliases/aliasdiff.h"
#include "core/aliases/aliasrecords.h"
#include "core/aliases/mailsystems.h"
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

// A report of a whole new table lists the first changes only, each cut
// short past a screenful: a line of a rule's members may be megabytes. The
// aliases lost are kept for a window to show, up to a bound on memory.
const int maximumDetails = 1000;
const int maximumDetailLength = 2000;
const int maximumLosses = 100000;

} // namespace

// An alias is changed when the mail system delivers its mail to other
// targets, not when only the spelling differs (an empty member, quotes).
// The old file is indexed as the new lines need it: the key of each alias,
// and where its line is. The new lines come piece by piece, each compared
// as bytes with the old line of its name: only the lines that differ are
// read as the mail system reads them. A new line whose name the part of the
// old file indexed so far doesn't hold waits, and so do those after it that
// aren't the old file's next line, until the index holds the name or all
// of the old file; so a few changes never wait for the whole old file to be
// indexed, and the changes are found in the new file's order. Neither file
// is ever whole in memory.
class AliasDiff::Comparison
{
public:
    Comparison(QFile &old, const std::atomic<bool> *stop) : file(old), stop(stop) { }

    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }

    // False when the comparison can't go on: a file can't be read, a line
    // is too long, or it was stopped.
    bool take(const QByteArray &text)
    {
        // The old file is indexed from within this split: split() joins
        // lines in a buffer of its own for each kind of take, so that the
        // old file's lines leave a joined new line as it is.
        AliasRecords::split(text.constData(), size_t(text.size()), true,
                            [this](std::string_view line, size_t, bool) { takeNew(line); });
        return usable();
    }

    AliasDiff finish()
    {
        AliasDiff diff;
        diff.whySkipped = oldFileProblem();
        if (!diff.whySkipped.isEmpty() || stopped())
            return diff;
        if (newTooLong) {
            diff.whySkipped = tooLongReason();
            return diff;
        }
        decideWaiting();
        for (size_t i = 0; i < aliases.size() && readable; ++i) {
            if (!aliases[i].seen) {
                const AliasEntry entry = AliasRecords::entry(oldLine(aliases[i]));
                note(removed, [&] { return Change{ Change::Removed, entry.name(), entry.members(), {} }; },
                     tr("- %1: %2").arg(entry.name(), entry.value()));
                keepLoss(entry, nullptr);
            }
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
        diff.listedChanges = added.changes + removed.changes + changed.changes;
        diff.states = states;
        diff.lost = changedLost + removedLost;
        const int unlisted = added.count + removed.count + changed.count - diff.changes.size();
        if (unlisted > 0)
            diff.changes.append(unlisted == 1 ? tr("1 more change is not listed.")
                                              : tr("%1 more changes are not listed.").arg(unlisted));
        return diff;
    }

    // Why the old file can't be compared with, once indexed to its end:
    // what is wrong with it is told before anything of the new lines.
    QString oldFileProblem()
    {
        while (readOn()) { }
        if (oldTooLong)
            return tooLongReason();
        return oldUnread ? file.errorString() : QString();
    }

    static QString tooLongReason()
    {
        return tr("a line is longer than %1 MiB").arg(maximumLineLength >> 20);
    }

private:
    static constexpr int chunkSize = 1 << 20;
    // What may wait for the old file's index before it is read to the end.
    static constexpr size_t maximumWaiting = size_t(4) << 20;

    // The alias the mail system keeps of a name in the old file. Its sizes
    // fit 32 bits in a file of the size compared.
    struct OldAlias
    {
        qint64 at = 0;      // where its line starts in the file
        uint32_t size = 0;
        int32_t joined = -1; // a line joined: in joinedLines
        uint32_t keyAt = 0;  // its key in keyBytes
        uint32_t keySize : 30;
        uint32_t seen : 1;    // the name is in the new file
        uint32_t awaited : 1; // a waiting new line may have the name
        OldAlias() : keySize(0), seen(0), awaited(0) { }
    };

    struct Changes
    {
        int count = 0;
        QStringList listed;
        QVector<Change> changes;
    };

    bool usable() const { return readable && !oldTooLong && !oldUnread && !newTooLong && !stopped(); }

    // Indexes the next part of the old file; false once all of it is, or
    // when it can't be read. The part stays in the buffer until the next.
    bool readOn()
    {
        // Read on after a new line went wrong: the old file's own fault is
        // the one told.
        if (oldRead || oldTooLong || oldUnread || stopped())
            return false;
        if (buffer.isEmpty())
            buffer.resize(chunkSize);
        const size_t kept = filled - taken;
        std::memmove(buffer.data(), buffer.constData() + taken, kept);
        bufferAt += qint64(taken);
        filled = kept;
        taken = 0;
        if (kept == size_t(buffer.size())) {
            if (kept > maximumLineLength) {
                oldTooLong = true;
                return false;
            }
            buffer.resize(buffer.size() * 2); // a line longer than the buffer
        }
        // oldLine() may have read elsewhere in the file since the last part.
        const qint64 got = file.seek(bufferAt + qint64(filled))
                ? file.read(buffer.data() + filled, buffer.size() - qint64(filled)) : -1;
        if (got < 0) {
            oldUnread = true;
            return false;
        }
        filled += size_t(got);
        oldRead = got == 0;
        const qint64 at = bufferAt;
        taken = AliasRecords::split(buffer.constData(), filled, oldRead,
                                    [this, at](std::string_view line, size_t from, bool joined) {
                                        addOld(line, at + qint64(from), joined);
                                    });
        return !oldRead;
    }

    void addOld(std::string_view line, qint64 at, bool joined)
    {
        if (line.size() > maximumLineLength) {
            oldTooLong = true;
            return;
        }
        // Only the first of two equal names counts.
        if (!AliasRecords::key(line, oldKey))
            return;
        const size_t hash = std::hash<std::string_view>()(oldKey);
        if (find(oldKey, hash) >= 0)
            return;
        OldAlias alias;
        alias.at = at;
        alias.size = uint32_t(line.size());
        if (joined) {
            alias.joined = int32_t(joinedLines.size());
            joinedLines.emplace_back(line);
        }
        alias.keyAt = uint32_t(keyBytes.size());
        alias.keySize = uint32_t(oldKey.size());
        // A name a waiting line may have (a hash the same is enough) is
        // never matched ahead of it.
        alias.awaited = !waitingHashes.empty() && waitingHashes.count(hash) > 0;
        keyBytes += oldKey;
        aliases.push_back(alias);
        if (aliases.size() * 2 > buckets.size())
            rehash();
        else
            insert(uint32_t(aliases.size() - 1), hash);
    }

    void takeNew(std::string_view line)
    {
        if (line.size() > maximumLineLength)
            newTooLong = true;
        if (!usable())
            return;
        const int index = states.size();
        states.append(char(Ignored));
        // A file made again from a table changed in a few rows has mostly
        // the old lines in the old order: the next old alias is likely
        // this line, and then its first. Taken out of turn only when no
        // waiting line may have its name.
        while (next >= aliases.size() && readOn()) { }
        if (next < aliases.size()) {
            OldAlias &alias = aliases[next];
            if (!alias.seen && !alias.awaited && alias.size == line.size() && oldLine(alias) == line) {
                alias.seen = 1;
                states[index] = char(Unchanged);
                ++next;
                return;
            }
        }
        if (!AliasRecords::key(line, key))
            return;
        const size_t hash = std::hash<std::string_view>()(key);
        const int old = find(key, hash);
        if (old >= 0)
            next = size_t(old) + 1;
        if (waiting.empty() && (old >= 0 || oldRead)) {
            decide(line, old, index);
            return;
        }
        if (old >= 0)
            aliases[size_t(old)].awaited = 1;
        else
            waitingHashes.insert(hash);
        waiting.emplace_back(line);
        waitingIndexes.push_back(index);
        waitingBytes += line.size();
        if (waitingBytes > maximumWaiting) {
            while (readOn()) { }
            decideWaiting();
        }
    }

    // The new lines that waited, in their order, as far as the index knows
    // their names.
    void decideWaiting()
    {
        while (!waiting.empty() && usable()) {
            const std::string &line = waiting.front();
            AliasRecords::key(line, key);
            const int old = find(key, std::hash<std::string_view>()(key));
            if (old < 0 && !oldRead)
                return;
            decide(line, old, waitingIndexes.front());
            waitingBytes -= line.size();
            waiting.pop_front();
            waitingIndexes.pop_front();
        }
        waitingHashes.clear();
    }

    // What the new line index, of the name key, at old in the old file
    // (-1: none), changes; the lines before it are decided.
    void decide(std::string_view line, int old, int index)
    {
        // Only the first of two equal names counts.
        if (old < 0) {
            if (addedKeys.insert(key).second) {
                const AliasEntry entry = AliasRecords::entry(line);
                note(added, [&] { return Change{ Change::Added, entry.name(), {}, entry.members() }; },
                     tr("+ %1: %2").arg(entry.name(), entry.value()));
                states[index] = char(Added);
            }
            return;
        }
        OldAlias &alias = aliases[size_t(old)];
        if (alias.seen)
            return;
        alias.seen = 1;
        states[index] = char(Unchanged);
        if (alias.size == line.size() && oldLine(alias) == line)
            return;
        if (!readable)
            return;
        const AliasEntry entry = AliasRecords::entry(line);
        const AliasEntry was = AliasRecords::entry(oldLine(alias));
        if (was.valueBytes != entry.valueBytes && !MailSystems::standard().sameDeliveryTargets(was.valueBytes, entry.valueBytes)) {
            note(changed, [&] { return Change{ Change::Changed, entry.name(), was.members(), entry.members() }; },
                 tr("~ %1: %2 -> %3").arg(entry.name(), was.value(), entry.value()));
            keepLoss(was, &entry);
            states[index] = char(Changed);
        }
    }

    // An alias of the old file that a write removes (now null) or changes.
    void keepLoss(const AliasEntry &was, const AliasEntry *now)
    {
        if (changedLost.size() + removedLost.size() >= maximumLosses)
            return;
        (now ? changedLost : removedLost)
                .append(Loss{ was.name(), shortened(was.members()), now ? shortened(now->members()) : QStringList() });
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

    // The old line of an alias: in the part of the file indexed last, or
    // read again through a window that moves on through the file while
    // the lines come in its order, or alone.
    std::string_view oldLine(const OldAlias &alias)
    {
        if (alias.joined >= 0)
            return joinedLines[size_t(alias.joined)];
        if (alias.at >= bufferAt && alias.at + qint64(alias.size) <= bufferAt + qint64(filled))
            return std::string_view(buffer.constData() + (alias.at - bufferAt), alias.size);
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

    // Members kept of a listed change, as many as its detail shows: a
    // thousand changes of huge lists must not hold the lists whole.
    static QStringList shortened(const QStringList &members)
    {
        QStringList kept;
        qsizetype size = 0;
        for (const QString &member : members) {
            size += member.size() + 2;
            if (size > maximumDetailLength) {
                kept.append(QString(QChar(0x2026)));
                break;
            }
            kept.append(member);
        }
        return kept;
    }

    // make() gives the change, made only when it is listed.
    template<typename Make>
    void note(Changes &changes, Make make, const QString &text)
    {
        ++changes.count;
        if (listedCount < maximumDetails) {
            const Change change = make();
            changes.changes.append(Change{ change.type, change.name, shortened(change.oldMembers),
                                           shortened(change.newMembers) });
            changes.listed.append(text.size() > maximumDetailLength
                                          ? text.left(maximumDetailLength - 1) + QChar(0x2026) : text);
            ++listedCount;
        }
    }

    QFile &file;
    const std::atomic<bool> *stop;
    bool readable = true;
    bool oldTooLong = false; // a line longer than the comparison takes
    bool newTooLong = false;
    bool oldUnread = false;  // the old file could not be read on
    bool oldRead = false;   // the old file is indexed to its end
    // The part of the old file read last, from bufferAt: split into lines
    // as far as taken, the rest more may continue.
    QByteArray buffer;
    qint64 bufferAt = 0;
    size_t filled = 0;
    size_t taken = 0;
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
    // New lines that wait for the index, in order, and the hashes of
    // their names that the index didn't hold yet.
    std::deque<std::string> waiting;
    std::deque<int> waitingIndexes;
    size_t waitingBytes = 0;
    std::unordered_set<size_t> waitingHashes;
    std::string key;
    std::string oldKey;
    Changes added;
    Changes removed;
    Changes changed;
    int listedCount = 0;
    QByteArray states;
    QVector<Loss> changedLost;
    QVector<Loss> removedLost;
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
        // Read in large parts, at places of its own: no buffer between.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            diff.whySkipped = file.errorString();
            return diff;
        }
        Comparison comparison(file, stop);
        // The new lines never continue each other (none starts with a
        // blank), so each piece reads as it would in the whole file.
        qint64 size = 0;
        for (QByteArray text = pieces(); !text.isEmpty(); text = pieces()) {
            size += text.size();
            if (size > maximumComparedSize) {
                diff.whySkipped = comparison.oldFileProblem();
                if (diff.whySkipped.isEmpty())
                    diff.whySkipped = newTooLarge;
                return diff;
            }
            if (!comparison.take(text))
                break;
            text.clear(); // lets the pieces reuse their buffer
        }
        qCDebug(lcTiming, "compare: the new lines: %lld ms", timer.restart());
        diff = comparison.finish();
        qCDebug(lcTiming, "compare: the rest of the old file: %lld ms", timer.elapsed());
        return diff;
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

AliasDiff AliasDiff::skipped(const QString &why)
{
    AliasDiff diff;
    diff.whySkipped = why;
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
