/*
 * Serves QIODevice reads from zip_fread() while counting down the bytes the directory promised. At
 * zero, checkEnd() tries to read one more, which brings out a wrong checksum or surplus data. The
 * first failure is final and is passed on to the archive.
 */
#include "core/table/workbook/zippart.h"
#include "core/table/workbook/ziparchive.h"

#include <zip.h>

ZipPart::ZipPart(ZipArchive *archive, zip_file *file, const QString &name, qint64 size)
    : archive(archive), file(file), name(name), remaining(size)
{
    // Unbuffered, so that QIODevice does not read ahead and move the count past what the caller
    // has got.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

ZipPart::~ZipPart()
{
    zip_fclose(file);
}

bool ZipPart::fail(const QString &reason)
{
    failed = true;
    // With nothing remaining, atEnd() turns true and loops that wait for the end stop.
    remaining = 0;
    setErrorString(reason);
    archive->partFailed(ZipArchive::tr("the part %1 is damaged (%2)").arg(name, reason));
    return false;
}

qint64 ZipPart::readData(char *data, qint64 maxSize)
{
    if (failed)
        return -1;
    // The end is reported as 0 after the checksum has passed, otherwise as -1.
    if (remaining == 0)
        return checkEnd() ? 0 : -1;
    const zip_int64_t got = zip_fread(file, data, zip_uint64_t(qMin(maxSize, remaining)));
    if (got < 0)
        return fail(QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(file)))) ? 0 : -1;
    if (got == 0)
        return fail(ZipArchive::tr("it is shorter than its directory says")) ? 0 : -1;
    remaining -= got;
    return got;
}

bool ZipPart::checkEnd()
{
    if (failed)
        return false;
    if (checked)
        return true;
    char buffer[16384];
    // readData() calls back into this method when nothing remains, which this condition rules out.
    while (remaining > 0) {
        if (readData(buffer, sizeof buffer) < 0)
            return false;
    }
    // The end of the data, where libzip checks their checksum; a byte more
    // shows a part that lies about its size.
    const zip_int64_t extra = zip_fread(file, buffer, 1);
    if (extra < 0)
        return fail(QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(file))));
    if (extra > 0)
        return fail(ZipArchive::tr("it is longer than its directory says"));
    checked = true;
    return true;
}
