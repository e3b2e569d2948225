/*
 * Loads a table on the worker, which pulls the CSV pieces through a sequential device while the
 * caller is still handing them over. The conversion and its result are settled only once finish()
 * has waited for that work.
 */
#include "core/import/concurrentload.h"

#include <QIODevice>

#include <cstring>

// The pieces as a device the table reader reads, like a pipe.
class ConcurrentLoad::Pipe : public QIODevice
{
public:
    explicit Pipe(const PieceWorker::Next &next) : next(next) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        if (at == piece.size()) {
            piece = next();
            at = 0;
        }
        // A read gives at most what is left of one piece: with 10 bytes left and 4096 asked for,
        // 10. The empty piece at the end gives 0.
        const qint64 part = qMin(size, qint64(piece.size() - at));
        std::memcpy(data, piece.constData() + at, size_t(part));
        at += int(part);
        return part;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const PieceWorker::Next &next;
    QByteArray piece;
    int at = 0;
};

ConcurrentLoad::ConcurrentLoad(const QString &name, qint64 expectedSize)
    : worker([this, name, expectedSize](const PieceWorker::Next &next) {
          converted.setEncoding(TextEncoding::utf8());
          converted.setExpectedSize(expectedSize);
          converted.setLineMessages(0);
          Pipe pipe(next);
          loaded = converted.load(&pipe, name);
      })
{
}

bool ConcurrentLoad::finish()
{
    worker.finish();
    return loaded;
}
