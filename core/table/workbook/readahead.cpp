/*
 * Hands blocks from a device to one consumer through a queue that a thread fills. run() and next()
 * share ready, spare and ended under one mutex and wake each other through one condition variable.
 * Without a thread, next() calls readBlock() itself.
 */
#include "core/table/workbook/readahead.h"

#include <QIODevice>

#include <system_error>

namespace {

// Enough to keep the reading thread busy while one block is parsed.
constexpr size_t blocksAhead = 4;

} // namespace

ReadAhead::ReadAhead(QIODevice *device, int blockSize) : device(device), blockSize(blockSize)
{
    // A small part costs less read as its blocks are taken.
    if (device->bytesAvailable() <= qint64(blockSize) * qint64(blocksAhead))
        return;
    try {
        thread = std::thread(&ReadAhead::run, this);
    } catch (const std::system_error &) {
        // Read as the blocks are taken.
    }
}

ReadAhead::~ReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
    }
    changed.notify_all();
    // join() waits for a read in progress: stopped is looked at only between blocks, and the
    // thread uses this object's members until it returns.
    if (thread.joinable())
        thread.join();
}

// False at the end or on an error.
bool ReadAhead::readBlock(QByteArray *block)
{
    block->resize(blockSize);
    const qint64 got = device->read(block->data(), blockSize);
    if (got <= 0) {
        // Set before run() takes the lock to set ended, so a caller that got false from next()
        // sees the right failed().
        readFailed = got < 0;
        return false;
    }
    block->resize(int(got));
    return true;
}

bool ReadAhead::next(QByteArray *block)
{
    if (!thread.joinable()) {
        if (ended)
            return false;
        ended = !readBlock(block);
        return !ended;
    }
    std::unique_lock<std::mutex> lock(mutex);
    if (!block->isEmpty())
        spare.push_back(std::move(*block));
    changed.notify_all();
    // Blocks still queued when ended is set are handed out first; only an empty queue then gives
    // false.
    changed.wait(lock, [this] { return !ready.empty() || ended; });
    if (ready.empty())
        return false;
    *block = std::move(ready.front());
    ready.pop_front();
    changed.notify_all();
    return true;
}

void ReadAhead::run()
{
    for (;;) {
        QByteArray block;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return ready.size() < blocksAhead || stopped; });
            if (stopped)
                return;
            if (!spare.empty()) {
                block = std::move(spare.back());
                spare.pop_back();
            }
        }
        // Read without the lock, so that next() can take finished blocks meanwhile.
        const bool read = readBlock(&block);
        std::lock_guard<std::mutex> lock(mutex);
        if (!read) {
            ended = true;
            changed.notify_all();
            return;
        }
        ready.push_back(std::move(block));
        changed.notify_all();
    }
}
