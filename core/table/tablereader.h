#ifndef TABLEREADER_H
#define TABLEREADER_H

#include "core/message.h"
#include "core/table/table.h"
#include "core/textencoding.h"

#include <QChar>
#include <QCoreApplication>
#include <QVector>

#include <functional>

class QIODevice;

// Reads a CSV table into a Table: each line a row of its non-empty
// fields, a line without fields the blank row, a field starting with "#"
// the end of its row. It stops at what is no part of a text table (bytes
// not valid in its encoding, control characters) and at the limits.
//
//     Table table;
//     TableReader reader;
//     if (!reader.read("staff.csv", table))
//         show(reader.error());
class TableReader
{
    Q_DECLARE_TR_FUNCTIONS(TableReader)

public:
    // The encoding of a table without a byte-order mark (none, the
    // default: the locale's), the character between fields (a comma by
    // default), and the limits.
    void setEncoding(const TextEncoding &e) { encoding = e; }
    void setSeparator(QChar c) { separator = c; }
    void setLimits(const TableLimits &l) { limits = l; }
    // The sheet a workbook is read from (the first when empty); a CSV
    // table then fails, as it has none.
    void setSheet(const QString &name) { sheet = name; }
    // About how many bytes a table read from a pipe will have: room for its
    // rows is taken once, not grown step by step. A file's own size counts
    // instead.
    void setExpectedSize(qint64 bytes) { expectedSize = bytes; }
    // Called now and then with the bytes read and their total (0 when not
    // known, as for a pipe). It must be quick.
    void setProgress(std::function<void(qint64 done, qint64 total)> report) { progress = std::move(report); }

    // Reads the table at path into table, which starts afresh; false when
    // it can't, and error() says why.
    bool read(const QString &path, Table &table);
    // The same for an open device (standard input, a buffer), which the
    // messages call name.
    bool read(QIODevice *device, const QString &name, Table &table);

    // Why the last read failed, with the CSV line where it stopped.
    const Message &error() const { return failure; }
    // The rows with a blank in a field after the second: members that may
    // miss a comma, which the checks look at once rule keys are known.
    const QVector<int> &rowsWithBlanks() const { return blankRows; }
    // What the last read noticed without failing: a table that may have
    // been cut short.
    const Messages &warnings() const { return found; }

private:
    bool fail(int csvLine, const QString &text);
    // A workbook's sheet, whose rows read as the same sheet saved as CSV.
    bool readWorkbook(QIODevice *device, const QString &csvFileName, Table &table);

    TextEncoding encoding;
    QChar separator = QLatin1Char(',');
    TableLimits limits;
    QString sheet;
    qint64 expectedSize = -1;
    std::function<void(qint64, qint64)> progress;
    QVector<int> blankRows;
    Messages found;
    Message failure;
};

// The field separator a user names: one character, or "tab". False for
// what can't separate fields (a double quote, a line end).
bool separatorFromName(const QString &name, QChar *separator);

#endif // TABLEREADER_H
