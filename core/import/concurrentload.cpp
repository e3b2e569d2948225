#include "core/import/concurrentload.h"

#include <QIODevice>

#include <cstring>
#include <system_error>

namespace {

// What the text may be ahead of the load: enough that a short wait of
// either doesn't hold up the other.
const qint64 maximumQueued = qint64(4) << 20;

} // namespace

// The text as a device the table reader reads, like a pipe.
class ConcurrentLoad::Pipe : public QIODevice
{
public:
    explicit Pipe(ConcurrentLoad *load) : load(load) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 size) override { return load->read(data, size); }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    ConcurrentLoad *load;
};

ConcurrentLoad::ConcurrentLoad(const QString &name) : name(name)
{
    converted.setEncoding(TextEncoding::utf8());
    converted.setLineMessages(0);
    try {
        thread = std::thread(&ConcurrentLoad::load, this);
    } catch (const std::system_error &) {
        // Without a thread, finish() loads what was taken.
    }
}

ConcurrentLoad::~ConcurrentLoad()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        changed.notify_all();
    }
    if (thread.joinable())
        thread.join();
}

void ConcurrentLoad::load()
{
    Pipe pipe(this);
    loaded = converted.load(&pipe, name);
    std::lock_guard<std::mutex> lock(mutex);
    // A load that stopped early (a table past a limit) wants no more.
    readerDone = true;
    queue.clear();
    queuedBytes = 0;
    changed.notify_all();
}

void ConcurrentLoad::take(QByteArray piece)
{
    if (piece.isEmpty())
        return;
    std::unique_lock<std::mutex> lock(mutex);
    if (thread.joinable())
        changed.wait(lock, [this] { return readerDone || queuedBytes < maximumQueued; });
    if (readerDone)
        return;
    queuedBytes += piece.size();
    queue.push_back(std::move(piece));
    changed.notify_all();
}

qint64 ConcurrentLoad::read(char *data, qint64 size)
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return ended || !queue.empty(); });
    qint64 copied = 0;
    while (copied < size && !queue.empty()) {
        const QByteArray &front = queue.front();
        const qint64 part = qMin(size - copied, qint64(front.size() - frontRead));
        std::memcpy(data + copied, front.constData() + frontRead, size_t(part));
        copied += part;
        frontRead += int(part);
        if (frontRead == front.size()) {
            queuedBytes -= front.size();
            queue.pop_front();
            frontRead = 0;
        }
    }
    changed.notify_all();
    return copied;
}

bool ConcurrentLoad::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        changed.notify_all();
    }
    if (thread.joinable())
        thread.join();
    else if (!readerDone)
        load();
    return loaded;
}
