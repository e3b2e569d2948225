#ifndef ODSREADER_H
#define ODSREADER_H

#include "core/table/workbook/sheetcells.h"
#include "core/table/workbook/xmlparser.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

class QIODevice;

// Reads one sheet of an OpenDocument spreadsheet: the content.xml of an
// .ods, or a whole flat .fods. Repeated rows and cells count as often as
// they are repeated, but only those holding text cost anything: the empty
// rows and columns that spreadsheets repeat to the end of the sheet are
// skipped. Cells hidden by a merge, and notes, give no text.
class OdsReader : private XmlHandler
{
    Q_DECLARE_TR_FUNCTIONS(OdsReader)

public:
    // Reads the sheet called sheet, or the first one when it is empty.
    // False when it is not there, the content is no spreadsheet, or the
    // sink stopped the reading (problem() is then empty).
    bool read(QIODevice *content, const QString &sheet, const RowSink &sink);
    bool read(const QByteArray &content, const QString &sheet, const RowSink &sink);

    bool sheetFound() const { return found; }
    // The sheets seen: all of them unless the one asked for was found.
    QStringList sheetNames() const { return names; }
    SheetProblem problem() const { return trouble; }

private:
    // Where the element being read lies.
    enum Place { InDocument, InTable, InRow, InCell, InParagraph };
    enum ValueType { NoValue, Number, Date, Time, Boolean, String };

    template<typename Content>
    bool parse(const Content &content, const QString &sheet, const RowSink &sink);
    bool startElement(const XmlElement &element) override;
    bool endElement() override;
    bool characters(std::string_view text) override;
    void startCell(const XmlElement &element);
    bool endCell();
    bool endRow();
    bool fail(const QString &text, int row = -1);

    QString wantedSheet;
    const RowSink *sink = nullptr;
    QStringList names;
    bool found = false;
    bool spreadsheet = false;
    bool tableRead = false;
    Place place = InDocument;
    int skipped = 0; // depth within an element left out whole
    int nested = 0;  // groups of rows within the table, or spans within a paragraph
    int row = 0;     // of the next row in the sheet
    qint64 rowRepeats = 1;
    qint64 column = 0;
    qint64 columnRepeats = 1;
    // The cell being read: its paragraphs, and what it shows without them.
    std::string paragraphs;
    bool hasParagraph = false;
    bool blank = false;
    ValueType valueType = NoValue;
    QString value;
    bool formula = false;
    RowCells cells;
    SheetProblem trouble;
};

#endif // ODSREADER_H
