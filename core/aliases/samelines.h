#ifndef SAMELINES_H
#define SAMELINES_H

#include <QByteArray>
#include <QFile>

// Tells, while a new aliases file is written, whether its lines after the
// header are byte for byte those of the old file. A run of an unchanged
// table replaces a file by the same aliases; seen so, the old file needn't
// be read as the mail system reads it, which for a large file costs more
// than the whole conversion.
//
//     SameLines same("aliases");
//     same.compare(bytes); ...    // each piece written after the header
//     same.allSame()              // true: no alias changed
class SameLines
{
public:
    // Opens the old file at path and skips its header, when it has the one
    // that Quillet writes; any other file, or none (an empty path), is
    // never the same.
    explicit SameLines(const QString &path);

    // The next bytes written after the header.
    void compare(const QByteArray &bytes);
    // Whether every byte written was the old file's, and that was all of it.
    bool allSame();

private:
    bool skipHeader();

    QFile old;
    QByteArray buffer;
    bool same = false;
};

#endif // SAMELINES_H
