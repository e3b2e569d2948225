/*
 * Opens a zip archive held in memory through libzip and hands out its parts, as a device that
 * unpacks while it is read or whole in a byte array. Opening a part looks at its directory entry
 * first and starts unpacking when that raises no objection. Failures end up in fail(), which keeps
 * the latest problem; a later success does not clear it. A part reports its damage back here
 * through a plain pointer, so it must not outlive the archive.
 */
#include "core/table/workbook/ziparchive.h"
#include "core/table/workbook/zippart.h"

#include <zip.h>

#include <climits>

namespace {

QString libzipError(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

} // namespace

ZipArchive::~ZipArchive()
{
    // Discarding, not closing, as there is nothing to write back; it also releases the source the
    // archive took over.
    if (archive)
        zip_discard(archive);
}

bool ZipArchive::open(const QByteArray &bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller: libzip neither copies nor frees them.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (source) {
        // A consistency check finds parts whose local headers contradict
        // the directory, which a damaged file often has.
        archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        // The archive owns the source once it is open; after a failure it is still ours to free.
        if (!archive)
            zip_source_free(source);
    }
    const bool opened = archive != nullptr;
    if (!opened)
        fail(Damaged, tr("its zip archive can't be read (%1)").arg(libzipError(&error)));
    zip_error_fini(&error);
    return opened;
}

bool ZipArchive::contains(const QString &name) const
{
    return archive && zip_name_locate(archive, name.toUtf8().constData(), 0) >= 0;
}

bool ZipArchive::fail(Problem problem, const QString &text)
{
    // The result is false in every case, so that a bool method can report and return in one
    // statement.
    trouble = problem;
    error = text;
    return false;
}

std::unique_ptr<ZipPart> ZipArchive::open(const QString &name)
{
    if (!archive) {
        fail(Missing, tr("it is no zip archive"));
        return nullptr;
    }
    const zip_int64_t index = zip_name_locate(archive, name.toUtf8().constData(), 0);
    if (index < 0) {
        fail(Missing, tr("it holds no part %1").arg(name));
        return nullptr;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0) {
        fail(Damaged, tr("the part %1 is damaged (%2)").arg(name, libzipError(zip_get_error(archive))));
        return nullptr;
    }
    // libzip sets a bit in valid for each field it could fill in; a field without its bit must not
    // be relied on.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
        fail(Encrypted, tr("it is encrypted"));
        return nullptr;
    }
    // A part of unknown size is refused too, since it could not be charged to the budget.
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > zip_uint64_t(unpackBudget)) {
        fail(TooLarge, tr("the part %1 unpacks to more than the limit").arg(name));
        return nullptr;
    }
    if ((stat.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(stat.comp_method, 0)) {
        fail(Damaged, tr("the part %1 is compressed in a way that can't be read").arg(name));
        return nullptr;
    }
    zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file) {
        fail(Damaged, tr("the part %1 is damaged (%2)").arg(name, libzipError(zip_get_error(archive))));
        return nullptr;
    }
    // The whole size is charged on opening, whether or not the part is then read, and is not given
    // back: with 1000 bytes left, a part of 600 leaves 400, and opening it again fails.
    unpackBudget -= qint64(stat.size);
    return std::unique_ptr<ZipPart>(new ZipPart(this, file, name, qint64(stat.size)));
}

bool ZipArchive::read(const QString &name, QByteArray *content)
{
    content->clear();
    const std::unique_ptr<ZipPart> part = open(name);
    if (!part)
        return false;
    // The array is sized with an int, so a larger part can't be taken whole even where the budget
    // allows it.
    if (part->bytesAvailable() >= INT_MAX)
        return fail(TooLarge, tr("the part %1 unpacks to more than the limit").arg(name));
    content->resize(int(part->bytesAvailable()));
    qint64 got = 0;
    // A read may give fewer bytes than asked for, so this goes on until the array is full or the
    // part fails.
    while (got < content->size()) {
        const qint64 n = part->read(content->data() + got, content->size() - got);
        if (n <= 0)
            break;
        got += n;
    }
    // Having all the bytes is not enough: their checksum is compared at the end of the data, which
    // checkEnd() reaches. The part has told the archive what went wrong by then.
    if (got != content->size() || !part->checkEnd()) {
        content->clear();
        return false;
    }
    return true;
}
