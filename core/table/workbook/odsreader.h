#ifndef ODSREADER_H
#define ODSREADER_H

#include "core/table/workbook/sheetcells.h"

#include <QCoreApplication>
#include <QStringList>

class QIODevice;
class QXmlStreamAttributes;
class QXmlStreamReader;

// Reads one sheet of an OpenDocument spreadsheet: the content.xml of an
// .ods, or a whole flat .fods. Repeated rows and cells count as often as
// they are repeated, but only those holding text cost anything: the empty
// rows and columns that spreadsheets repeat to the end of the sheet are
// skipped. Cells hidden by a merge, and notes, give no text.
class OdsReader
{
    Q_DECLARE_TR_FUNCTIONS(OdsReader)

public:
    // Reads the sheet called sheet, or the first one when it is empty.
    // False when it is not there, the content is no spreadsheet, or the
    // sink stopped the reading (problem() is then empty).
    bool read(QIODevice *content, const QString &sheet, const RowSink &sink);

    bool sheetFound() const { return found; }
    // The sheets seen: all of them unless the one asked for was found.
    QStringList sheetNames() const { return names; }
    SheetProblem problem() const { return trouble; }

private:
    bool readTable(QXmlStreamReader &xml, const RowSink &sink);
    bool readRow(QXmlStreamReader &xml, const RowSink &sink);
    bool cellText(QXmlStreamReader &xml, const QXmlStreamAttributes &attributes, qint64 column, QString *text);
    bool fail(const QString &text, int row = -1);

    QStringList names;
    bool found = false;
    int row = 0; // of the next row in the sheet
    SheetRow cells;
    SheetProblem trouble;
};

#endif // ODSREADER_H
