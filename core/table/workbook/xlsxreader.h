#ifndef XLSXREADER_H
#define XLSXREADER_H

#include "core/table/workbook/sheetcells.h"
#include "core/table/workbook/stringitem.h"
#include "core/table/workbook/xmlparser.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <string>

class ZipArchive;

// Reads one sheet of an Office Open XML workbook (.xlsx, .xlsm): finds the
// workbook and its sheets through the package's relationships, and shows
// each cell as the spreadsheet does: shared and inline text, numbers in a
// general format, a formula by the result the file stores with it.
class XlsxReader : private XmlHandler
{
    Q_DECLARE_TR_FUNCTIONS(XlsxReader)

public:
    // Reads the sheet called sheet, or the first one when it is empty.
    // False when it is not there, a part is missing or damaged (the
    // archive's problem() may say more), or the sink stopped the reading
    // (problem() is then empty).
    bool read(ZipArchive &zip, const QString &sheet, const RowSink &sink);

    bool sheetFound() const { return found; }
    QStringList sheetNames() const { return names; }
    SheetProblem problem() const { return trouble; }

    struct Relation
    {
        QString type;
        QString target; // the part's name in the archive
    };

private:
    // Where the element being read lies in the sheet.
    enum Place { InSheet, InRow, InCell, InValue, InInlineString };
    // What a cell's value is, by its t attribute.
    enum ValueType { NumberValue, SharedString, BooleanValue, TextValue, ErrorOrDate };

    bool readPart(ZipArchive &zip, const QString &name, QByteArray *content);
    bool readRelations(ZipArchive &zip, const QString &part, QHash<QString, Relation> *relations);
    bool readSharedStrings(ZipArchive &zip, const QString &part);
    bool readSheet(ZipArchive &zip, const RowSink &sink);
    bool startElement(const XmlElement &element) override;
    bool endElement() override;
    bool characters(std::string_view text) override;
    bool startRow(const XmlElement &element);
    bool startCell(const XmlElement &element);
    bool endCell();
    bool damaged(const XmlParser &xml, const QString &part, int row = -1);
    bool fail(const QString &text, int row = -1);

    QStringList names;
    bool found = false;
    // The shared strings end to end, in UTF-8: string n is from
    // sharedStarts[n] to sharedStarts[n + 1]. A large sheet looks them up
    // at random, and one block stays in the cache where many small ones
    // would not.
    QByteArray sharedText;
    QVector<int> sharedStarts;
    QString sheetPart;
    const RowSink *sink = nullptr;
    Place place = InSheet;
    int skipped = 0; // depth within an element left out whole
    int row = -1;
    int column = -1;
    // The cell being read.
    ValueType type = NumberValue;
    std::string value; // kept, with its room, from cell to cell
    bool valued = false;
    bool formula = false;
    StringItem inlineString;
    RowCells cells;
    SheetProblem trouble;
};

#endif // XLSXREADER_H
