#ifndef WORKBOOKWRITER_H
#define WORKBOOKWRITER_H

#include "core/table/table.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// Writes a table as a workbook of one sheet whose cells are all text, so
// that a spreadsheet takes no member for a date, a formula or a number,
// now or when a cell is edited; the columns are as wide as their fields.
// The workbook is read back before it is handed out: it must give the
// table's fields again, cell by cell.
//
//     WorkbookWriter writer;
//     const QByteArray ods = writer.write(rows, WorkbookWriter::Ods);
//     if (ods.isEmpty()) ... writer.errorString()
class WorkbookWriter
{
    Q_DECLARE_TR_FUNCTIONS(WorkbookWriter)

public:
    enum Format { Ods, Xlsx };
    // The format a file's name asks for; false for a name that asks for none.
    static bool formatOf(const QString &path, Format *format);

    // The workbook; empty when it can't be made, which errorString() says.
    // Fields must be non-empty; an empty row is a blank row.
    QByteArray write(const TextTable &rows, Format format);
    QString errorString() const { return error; }

private:
    QByteArray ods(const TextTable &rows, const QVector<int> &widths);
    QByteArray xlsx(const TextTable &rows, const QVector<int> &widths);
    bool readsBack(const QByteArray &workbook, const TextTable &rows);

    QString error;
};

#endif // WORKBOOKWRITER_H
