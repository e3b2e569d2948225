#ifndef CONCURRENTLOAD_H
#define CONCURRENTLOAD_H

#include "core/conversion.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// Converts a table, as Quillet converts one it reads, on a thread of its
// own while the table's text is still being made: each piece of CSV text
// handed over is read as it comes. Making the text and converting it then
// take about the time of the longer of the two.
//
//     ConcurrentLoad load("staff");
//     load.take(piece); ...      // in order
//     if (load.finish()) use(load.conversion());
class ConcurrentLoad
{
public:
    // name is the table's, for the conversion's messages.
    explicit ConcurrentLoad(const QString &name);
    // Ends the text and waits for the load, which is not wanted.
    ~ConcurrentLoad();
    ConcurrentLoad(const ConcurrentLoad &) = delete;
    ConcurrentLoad &operator=(const ConcurrentLoad &) = delete;

    // The next bytes of the text. Waits while the load is far behind, so
    // that what waits for it stays small.
    void take(QByteArray piece);
    // Ends the text and waits for the load: whether it made lines.
    bool finish();
    // Once finished: the loaded conversion, its messages and lines.
    Conversion &conversion() { return converted; }

private:
    class Pipe;
    void load();
    // On the load's thread: copies up to size bytes of the text to data,
    // waiting for them; 0 at its end.
    qint64 read(char *data, qint64 size);

    QString name;
    Conversion converted;
    bool loaded = false;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> queue;
    qint64 queuedBytes = 0;
    int frontRead = 0; // of the first piece
    bool ended = false;      // no more text comes
    bool readerDone = false; // the load read what it wanted
    std::thread thread;
};

#endif // CONCURRENTLOAD_H
