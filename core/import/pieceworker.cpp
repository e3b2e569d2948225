#include "core/import/pieceworker.h"

#include <system_error>

namespace {

// What the pieces may be ahead of the work: enough that a short wait of
// either doesn't hold up the other.
const qint64 maximumQueued = qint64(2) << 20;

} // namespace

PieceWorker::PieceWorker(std::function<void(const Next &)> work) : work(std::move(work))
{
    try {
        thread = std::thread(&PieceWorker::run, this);
    } catch (const std::system_error &) {
        // Without a thread, finish() works on what was taken.
    }
}

PieceWorker::~PieceWorker()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        changed.notify_all();
    }
    if (thread.joinable())
        thread.join();
}

void PieceWorker::run()
{
    work([this] { return next(); });
    std::lock_guard<std::mutex> lock(mutex);
    returned = true;
    // What is still queued is not wanted any more.
    queue.clear();
    queuedBytes = 0;
    changed.notify_all();
}

void PieceWorker::take(QByteArray piece)
{
    if (piece.isEmpty())
        return;
    std::unique_lock<std::mutex> lock(mutex);
    if (thread.joinable())
        changed.wait(lock, [this] { return returned || queuedBytes < maximumQueued; });
    if (returned)
        return;
    queuedBytes += piece.size();
    queue.push_back(std::move(piece));
    changed.notify_all();
}

QByteArray PieceWorker::next()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return ended || !queue.empty(); });
    if (queue.empty())
        return QByteArray();
    QByteArray piece = std::move(queue.front());
    queue.pop_front();
    queuedBytes -= piece.size();
    changed.notify_all();
    return piece;
}

void PieceWorker::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        changed.notify_all();
    }
    if (thread.joinable())
        thread.join();
    else if (!returned)
        run();
}
