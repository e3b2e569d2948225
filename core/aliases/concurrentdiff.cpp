#include "core/aliases/concurrentdiff.h"

#include <chrono>
#include <system_error>

namespace {

// What the writer may be ahead of the comparison: enough that a short
// wait of either doesn't hold up the other, little beside the tables.
const qint64 maximumQueued = qint64(4) << 20;

} // namespace

ConcurrentDiff::ConcurrentDiff(const QString &path, qint64 newSize)
{
    start(path, newSize);
}

ConcurrentDiff::ConcurrentDiff(const QString &path, qint64 sameFrom, qint64 sameTo)
    : same(path),
      sameAt(sameFrom),
      sameEnd(sameTo)
{
    start(path, -1);
}

void ConcurrentDiff::start(const QString &path, qint64 newSize)
{
    try {
        run(path, newSize);
    } catch (const std::system_error &) {
        // The comparison is only a report: without a thread there is none.
        result.whySkipped = AliasDiff::tr("no thread could be started for it");
        finished = true;
    }
}

void ConcurrentDiff::run(const QString &path, qint64 newSize)
{
    thread = std::thread([this, path, newSize] {
        AliasDiff diff = AliasDiff::compareUntil(path, [this] { return next(); }, newSize, &cancelled);
        std::lock_guard<std::mutex> lock(mutex);
        if (sameUnread && diff.compared()) {
            diff = AliasDiff();
            diff.whySkipped = same.error() != QFileDevice::NoError ? same.errorString()
                                                                   : AliasDiff::tr("the old file changed while it was read");
        }
        result = diff;
        finished = true;
        // What is still queued is not wanted any more.
        queue.clear();
        queuedBytes = 0;
        changed.notify_all();
    });
}

ConcurrentDiff::~ConcurrentDiff()
{
    stop(true);
}

void ConcurrentDiff::take(QByteArray piece)
{
    if (piece.isEmpty())
        return;
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return finished || queuedBytes < maximumQueued; });
    takenBytes += piece.size();
    if (finished)
        return;
    queuedBytes += piece.size();
    // Moved, not shared: this thread no longer touches it.
    queue.push_back(std::move(piece));
    changed.notify_all();
}

QByteArray ConcurrentDiff::next()
{
    if (sameAt < sameEnd && !cancelled)
        return nextSame();
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return ended || !queue.empty() || cancelled; });
    if (queue.empty() || cancelled)
        return QByteArray();
    QByteArray piece = std::move(queue.front());
    queue.pop_front();
    queuedBytes -= piece.size();
    comparedBytes += piece.size();
    changed.notify_all();
    return piece;
}

// The next whole lines of the old file's part that the new lines start
// with; they are read again, the first reading is still in the cache.
QByteArray ConcurrentDiff::nextSame()
{
    static const qint64 pieceSize = 1 << 20;
    for (qint64 size = pieceSize;; size *= 2) {
        const qint64 left = sameEnd - sameAt;
        QByteArray piece(int(qMin(size, left)), Qt::Uninitialized);
        if ((!same.isOpen() && !same.open(QIODevice::ReadOnly)) || !same.seek(sameAt)
            || same.read(piece.data(), piece.size()) != piece.size()) {
            sameUnread = true;
            sameAt = sameEnd;
            return QByteArray();
        }
        if (piece.size() < left) {
            const int end = piece.lastIndexOf('\n') + 1;
            if (end == 0)
                continue; // a line longer than the piece
            piece.truncate(end);
        }
        sameAt += piece.size();
        return piece;
    }
}

AliasDiff ConcurrentDiff::finish(const std::function<void(qint64, qint64)> &progress)
{
    std::unique_lock<std::mutex> lock(mutex);
    ended = true;
    changed.notify_all();
    while (!changed.wait_for(lock, std::chrono::milliseconds(100), [this] { return finished; })) {
        if (progress) {
            const qint64 done = comparedBytes, total = takenBytes;
            lock.unlock();
            progress(done, total);
            lock.lock();
        }
    }
    lock.unlock();
    stop(false);
    return result;
}

void ConcurrentDiff::cancel()
{
    stop(true);
}

void ConcurrentDiff::stop(bool cancelling)
{
    if (!thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = cancelling;
        ended = true;
        changed.notify_all();
    }
    thread.join();
}
