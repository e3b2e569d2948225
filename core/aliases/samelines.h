#ifndef SAMELINES_H
#define SAMELINES_H

#include <QByteArray>
#include <QFile>

// Tells, while a new aliases file is written, whether it is byte for byte
// the old file, the date in its header aside. A run of an unchanged table
// then leaves the old file as it is; and where the files differ, what came
// before needn't be read as the mail system reads it, which for a large
// file costs more than the whole conversion.
//
//     SameLines same("aliases");
//     same.compare(bytes); ...    // each piece written, the header first
//     same.allSame()              // true: the file would be the old one
class SameLines
{
public:
    // Opens the old file at path; none (an empty path) is never the same,
    // and differs nowhere.
    explicit SameLines(const QString &path);

    // Compares the next bytes written, whole lines. When they hold the
    // first difference, answers where in them the line that holds it
    // starts; -1 otherwise.
    int compare(const QByteArray &bytes);
    // Whether every byte written was the old file's, and that was all of it.
    bool allSame();

    // Where in the old file its lines after the header start, and where the
    // lines the same as the new file's end: at the line of the first
    // difference, or as far as compared. Both 0 when the headers differ.
    qint64 sameFrom() const { return bodyAt; }
    qint64 sameTo() const { return sameEnd; }

private:
    bool compareHeaderLine(const char *line, int size);

    QFile old;
    QByteArray buffer;
    int headerLinesLeft = 5;
    bool same = false;
    qint64 bodyAt = 0;
    qint64 sameEnd = 0;
};

#endif // SAMELINES_H
