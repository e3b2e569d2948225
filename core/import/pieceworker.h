#ifndef PIECEWORKER_H
#define PIECEWORKER_H

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Hands pieces of text, in order, to work that runs on a thread of its own
// while more are made: making them and working on them then take about the
// time of the longer of the two. The work takes each piece from next(),
// which waits for it and gives an empty piece at the end. Without a thread
// to be had, the work runs in finish(), on all pieces taken.
//
//     PieceWorker worker([](const PieceWorker::Next &next) {
//         for (QByteArray piece = next(); !piece.isEmpty(); piece = next())
//             ...
//     });
//     worker.take(piece); ...
//     worker.finish();
class PieceWorker
{
public:
    using Next = std::function<QByteArray()>;

    explicit PieceWorker(std::function<void(const Next &next)> work);
    // Ends the pieces and waits for the work.
    ~PieceWorker();
    PieceWorker(const PieceWorker &) = delete;
    PieceWorker &operator=(const PieceWorker &) = delete;

    // The next piece. Waits while the work is far behind, so that what
    // waits for it stays small; a work that returned takes no more.
    void take(QByteArray piece);
    // Ends the pieces and waits for the work to return.
    void finish();

private:
    void run();
    QByteArray next();

    std::function<void(const Next &)> work;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> queue;
    qint64 queuedBytes = 0;
    bool ended = false;    // no more pieces come
    bool returned = false; // the work is done
    std::thread thread;
};

#endif // PIECEWORKER_H
