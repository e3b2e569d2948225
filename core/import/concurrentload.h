#ifndef CONCURRENTLOAD_H
#define CONCURRENTLOAD_H

#include "core/conversion.h"
#include "core/import/pieceworker.h"

#include <QByteArray>
#include <QString>

// Converts a table, as Quillet converts one it reads, on a thread of its
// own while the table's text is still being made: each piece of CSV text
// handed over is read as it comes.
//
//     ConcurrentLoad load("staff");
//     load.take(piece); ...      // in order
//     if (load.finish()) use(load.conversion());
class ConcurrentLoad
{
public:
    // name is the table's, for the conversion's messages; expectedSize,
    // where known, about the bytes its text will have.
    explicit ConcurrentLoad(const QString &name, qint64 expectedSize = -1);

    // The next bytes of the text.
    void take(const QByteArray &piece) { worker.take(piece); }
    // Ends the text and waits for the load: whether it made lines.
    bool finish();
    // Once finished: the loaded conversion, its messages and lines.
    Conversion &conversion() { return converted; }

private:
    class Pipe;

    Conversion converted;
    bool loaded = false;
    // Last: ends the load before the conversion goes.
    PieceWorker worker;
};

#endif // CONCURRENTLOAD_H
