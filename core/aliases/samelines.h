#ifndef SAMELINES_H
#define SAMELINES_H

#include <QByteArray>
#include <QFile>

// Tells, while a new aliases file is written, whether it is byte for byte
// the old file, the date in its header aside. A run of an unchanged table
// then leaves the old file as it is; and the old file needn't be read as
// the mail system reads it, which for a large file costs more than the
// whole conversion.
//
//     SameLines same("aliases");
//     same.compare(bytes); ...    // each piece written, the header first
//     same.allSame()              // true: the file would be the old one
class SameLines
{
public:
    // Opens the old file at path; none (an empty path) is never the same.
    explicit SameLines(const QString &path);

    // The next bytes written, whole lines.
    void compare(const QByteArray &bytes);
    // Whether every byte written was the old file's, and that was all of it.
    bool allSame();

private:
    bool compareHeaderLine(const char *line, int size);

    QFile old;
    QByteArray buffer;
    int headerLinesLeft = 5;
    bool same = false;
};

#endif // SAMELINES_H
