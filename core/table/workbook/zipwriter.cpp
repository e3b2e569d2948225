/*
 * Collects parts in a list and turns them into a zip archive in finish(), which opens an empty
 * archive on a memory source, adds the parts, closes it so that libzip writes, and reads the bytes
 * back from the source. The list is not emptied, so parts added later join the earlier ones in the
 * next finish().
 */
#include "core/table/workbook/zipwriter.h"

#include <zip.h>

void ZipWriter::add(const QString &name, const QByteArray &content, Method method)
{
    parts.append(Part{ name, content, method });
}

QByteArray ZipWriter::finish()
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    QByteArray archive;
    // The archive is written into this source, which outlives the closing.
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    zip_t *zip = target ? zip_open_from_source(target, ZIP_TRUNCATE, &zipError) : nullptr;
    if (!zip) {
        error = QString::fromLocal8Bit(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        if (target)
            zip_source_free(target);
        return archive;
    }
    // Closing or discarding the archive gives up one reference to the source; this one keeps it
    // usable until it is freed below.
    zip_source_keep(target);
    bool added = true;
    for (const Part &part : parts) {
        // The source points into the part's content without copying it, and libzip reads it as
        // late as zip_close(), so parts must not change before then.
        zip_source_t *source = zip_source_buffer(zip, part.content.constData(), zip_uint64_t(part.content.size()), 0);
        const zip_int64_t index =
                source ? zip_file_add(zip, part.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // A successful add hands the source to the archive; after a failed one it must be freed
        // here.
        if (index < 0) {
            if (source)
                zip_source_free(source);
            added = false;
            break;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), part.method == Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // A failed zip_close() leaves the archive open, so it is discarded, but after its error text
    // has been copied, as that goes with it.
    if (!added || zip_close(zip) != 0) {
        error = QString::fromLocal8Bit(zip_error_strerror(zip_get_error(zip)));
        zip_discard(zip);
        zip_source_free(target);
        zip_error_fini(&zipError);
        return archive;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(target, &stat) == 0 && zip_source_open(target) == 0) {
        archive.resize(int(stat.size));
        // A short read drops everything, since an empty result is what tells the caller of a
        // failure.
        if (zip_source_read(target, archive.data(), stat.size) != zip_int64_t(stat.size))
            archive.clear();
        zip_source_close(target);
    }
    if (archive.isEmpty())
        error = QString::fromLocal8Bit(zip_error_strerror(zip_source_error(target)));
    zip_source_free(target);
    zip_error_fini(&zipError);
    return archive;
}
