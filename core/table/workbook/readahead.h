#ifndef READAHEAD_H
#define READAHEAD_H

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

// Reads a device in blocks on a thread of its own, a few blocks ahead of
// whoever takes them: a zipped part is unpacked while the blocks before
// are parsed. The device is not touched by anyone else until this is
// destroyed. A device that tells it holds only a few blocks, or one read
// without a thread to be had, is read as the blocks are taken.
//
//     ReadAhead blocks(device, 1 << 16);
//     QByteArray block;
//     while (blocks.next(&block)) ... use block
//     if (blocks.failed()) ... device->errorString()
class ReadAhead
{
public:
    ReadAhead(QIODevice *device, int blockSize);
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // The next block; false at the end of the device or when it failed.
    bool next(QByteArray *block);
    bool failed() const { return readFailed; }

private:
    bool readBlock(QByteArray *block);
    void run();

    QIODevice *device;
    int blockSize;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> ready;
    std::vector<QByteArray> spare; // blocks taken and handed back, to be filled again
    bool ended = false;   // the reading thread read its last block
    bool stopped = false; // no more blocks are wanted
    bool readFailed = false;
    std::thread thread;
};

#endif // READAHEAD_H
