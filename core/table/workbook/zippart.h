#ifndef ZIPPART_H
#define ZIPPART_H

#include <QIODevice>

struct zip_file;
class ZipArchive;

// One part of a zip archive, unpacked as it is read, so that a large part
// never lies in memory whole. It gives no more than the size its archive's
// directory gives: a part whose data go on, or stop short, or fail their
// checksum fails the reading, and its archive's problem() then says so.
class ZipPart : public QIODevice
{
    Q_OBJECT

public:
    ZipPart(ZipArchive *archive, zip_file *file, const QString &name, qint64 size);
    ~ZipPart() override;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return remaining + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return remaining == 0 && QIODevice::bytesAvailable() == 0; }

    // Unpacks what has not been read and checks the part whole; false when
    // it is damaged.
    bool checkEnd();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    bool fail(const QString &reason);

    ZipArchive *archive;
    zip_file *file;
    QString name;
    qint64 remaining;
    bool failed = false;
    bool checked = false;
};

#endif // ZIPPART_H
