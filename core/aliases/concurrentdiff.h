#ifndef CONCURRENTDIFF_H
#define CONCURRENTDIFF_H

#include "core/aliases/aliasdiff.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Compares the lines of a new aliases file with the old file on a thread
// of its own while they are made: the old file is indexed meanwhile, and
// each piece handed over is compared as it comes. Making the lines and
// comparing them then take about the time of the longer of the two.
//
// The new lines may start with a part of the old file that they are known
// to equal byte for byte: that part is read from there, not handed over.
//
//     ConcurrentDiff diff("/etc/aliases");
//     diff.take(piece); ...              // whole lines, in order
//     AliasDiff changes = diff.finish(); // or cancel(), when they are the same
class ConcurrentDiff
{
public:
    // newSize, when known, is the size of all pieces (see AliasDiff::compare).
    explicit ConcurrentDiff(const QString &path, qint64 newSize = -1);
    // The new lines start with the old file's bytes from sameFrom to
    // sameTo (whole lines), then go on with the pieces taken.
    ConcurrentDiff(const QString &path, qint64 sameFrom, qint64 sameTo);
    // Cancels what is still running.
    ~ConcurrentDiff();
    ConcurrentDiff(const ConcurrentDiff &) = delete;
    ConcurrentDiff &operator=(const ConcurrentDiff &) = delete;

    // The next whole lines of the new file. Waits while the comparison is
    // far behind, so that what waits for it stays small.
    void take(QByteArray piece);
    // The comparison of all lines taken with the old file; progress hears
    // of the bytes compared and taken while it waits for the rest.
    AliasDiff finish(const std::function<void(qint64 done, qint64 total)> &progress = {});
    // Stops the comparison; its result is not needed.
    void cancel();

private:
    void start(const QString &path, qint64 newSize);
    void run(const QString &path, qint64 newSize);
    // On the comparison's thread: the next piece, or an empty one at the end.
    QByteArray next();
    QByteArray nextSame();
    void stop(bool cancelling);

    QFile same; // the old file, while its bytes are the new lines'
    qint64 sameAt = 0;
    qint64 sameEnd = 0;
    bool sameUnread = false;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> queue;
    qint64 queuedBytes = 0;
    qint64 takenBytes = 0;
    qint64 comparedBytes = 0;
    bool ended = false;    // no more pieces come
    bool finished = false; // the comparison is done
    std::atomic<bool> cancelled { false };
    AliasDiff result;
    std::thread thread;
};

#endif // CONCURRENTDIFF_H
