#ifndef ZIPARCHIVE_H
#define ZIPARCHIVE_H

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <memory>

class ZipPart;

// A zip archive in memory, read through libzip. What a part unpacks to is
// taken from the archive's directory and checked against what may still be
// unpacked before a byte of it is inflated, and the part is never let grow
// past that size, whatever its compressed data claim: a zip bomb fails at
// once, with little memory taken.
//
//     ZipArchive zip;
//     if (zip.open(bytes)) zip.setUnpackLimit(1 << 30);
//     QByteArray content;
//     if (!zip.read("content.xml", &content)) ... zip.problem(), zip.errorString()
class ZipArchive
{
    Q_DECLARE_TR_FUNCTIONS(ZipArchive)

public:
    enum Problem { None, Damaged, Encrypted, TooLarge, Missing };

    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // bytes must outlive the archive. False when they are no zip archive
    // or a damaged one.
    bool open(const QByteArray &bytes);
    // How many bytes the parts read from now on may unpack to in all.
    void setUnpackLimit(qint64 bytes) { unpackBudget = bytes; }

    bool contains(const QString &name) const;
    // The part called name, to be unpacked as it is read; null when it is
    // missing, encrypted or would unpack past the limit.
    std::unique_ptr<ZipPart> open(const QString &name);
    // The part called name, unpacked whole; false when it can't be opened
    // or is damaged.
    bool read(const QString &name, QByteArray *content);

    Problem problem() const { return trouble; }
    // What went wrong, as the end of a sentence ("the part content.xml is
    // damaged (CRC error)").
    QString errorString() const { return error; }

private:
    friend class ZipPart;
    void partFailed(const QString &text) { fail(Damaged, text); }
    bool fail(Problem problem, const QString &text);

    struct zip *archive = nullptr;
    qint64 unpackBudget = qint64(1) << 30;
    Problem trouble = None;
    QString error;
};

#endif // ZIPARCHIVE_H
