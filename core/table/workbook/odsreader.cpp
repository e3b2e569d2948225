/*
 * Turns the XML of an OpenDocument spreadsheet into rows of cell text, handed one by one to the
 * caller's sink. The parser calls startElement, characters and endElement as it goes; place says
 * where the open element lies, and skipped passes over whatever gives no text. A cell gathers its
 * text between startCell and endCell, which adds it to cells, and endRow sends the row out once
 * for each repeat. Any handler that returns false stops the parse, and parse then tells from
 * tableRead whether that was success.
 */
#include "core/table/workbook/odsreader.h"

#include <algorithm>

namespace {

// Elements and attributes are matched on these names, so the prefixes a file binds to them don't
// matter.
constexpr std::string_view officeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view tableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view textNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

// A count; 1 when absent or unreadable, as a spreadsheet takes it.
qint64 count(std::string_view text)
{
    // An absent attribute gives 1, and so do "0", "-3", "abc" and a number too large for 64 bits.
    if (text.empty())
        return 1;
    bool ok = false;
    const qint64 n = QByteArray::fromRawData(text.data(), int(text.size())).toLongLong(&ok);
    return ok && n > 0 ? n : 1;
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

// Returns false so that a handler can note the problem and stop the parser in one statement. Rows
// count from 0; -1 means no row is concerned.
bool OdsReader::fail(const QString &text, int at)
{
    trouble.text = text;
    trouble.row = at;
    return false;
}

bool OdsReader::read(QIODevice *content, const QString &sheet, const RowSink &sink)
{
    return parse(content, sheet, sink);
}

bool OdsReader::read(const QByteArray &content, const QString &sheet, const RowSink &sink)
{
    return parse(content, sheet, sink);
}

template<typename Content>
bool OdsReader::parse(const Content &content, const QString &sheet, const RowSink &rowSink)
{
    // A reader can be used again: what the last call left is dropped here, while row, column and
    // the cells start afresh as their elements open.
    names.clear();
    found = false;
    spreadsheet = false;
    tableRead = false;
    place = InDocument;
    skipped = 0;
    trouble = SheetProblem();
    wantedSheet = sheet;
    // Borrowed from the caller, and called only while xml.parse runs below.
    sink = &rowSink;
    XmlParser xml(*this);
    // The end of the wanted table stops the parser, so getting through the whole document means
    // the sheet was not read. When there was a spreadsheet, no problem is set, and sheetFound()
    // and sheetNames() tell the caller what was there.
    if (xml.parse(content)) {
        if (!spreadsheet)
            fail(tr("it is no spreadsheet"));
        return false;
    }
    switch (xml.result()) {
    case XmlParser::Read:
        break;
    case XmlParser::Stopped:
        // At the table's end, or on a problem, or by the sink.
        return tableRead;
    case XmlParser::DocumentType:
        // No spreadsheet has one; entities could only make it larger.
        return fail(tr("its content declares a document type, which no spreadsheet does"));
    case XmlParser::Malformed:
        return fail(tr("its content is damaged (%1, line %2)").arg(xml.errorString()).arg(xml.lineNumber()),
                    place == InDocument ? -1 : row);
    }
    return false;
}

bool OdsReader::startElement(const XmlElement &element)
{
    // The element that starts a skip counts 1 and those within it add to that: a note holding one
    // paragraph goes 1, 2, 1, 0. Place stays untouched meanwhile, so reading resumes where it left
    // off.
    if (skipped > 0) {
        ++skipped;
        return true;
    }
    switch (place) {
    case InDocument:
        // Elements that match neither test are entered, not skipped, so the spreadsheet is found
        // however deep it lies.
        if (element.is(officeNs, "spreadsheet")) {
            spreadsheet = true;
        } else if (spreadsheet && element.is(tableNs, "table")) {
            const QString name = fromUtf8(element.attribute(tableNs, "name"));
            names.append(name);
            if (wantedSheet.isEmpty() || name == wantedSheet) {
                found = true;
                place = InTable;
                nested = 0;
                row = 0;
            } else {
                skipped = 1;
            }
        }
        break;
    case InTable:
        if (element.is(tableNs, "table-row")) {
            place = InRow;
            // The row is read once; endRow repeats it.
            rowRepeats = count(element.attribute(tableNs, "number-rows-repeated"));
            cells.clear();
            column = 0;
        } else if (element.is(tableNs, "table-rows") || element.is(tableNs, "table-header-rows")
                   || element.is(tableNs, "table-row-group")) {
            ++nested;
        } else {
            skipped = 1;
        }
        break;
    case InRow:
        if (element.is(tableNs, "table-cell")) {
            startCell(element);
        } else {
            // A cell hidden by a merge shows nothing, whatever it holds.
            if (element.is(tableNs, "covered-table-cell"))
                column += count(element.attribute(tableNs, "number-columns-repeated"));
            skipped = 1;
        }
        break;
    case InCell:
        if (element.is(textNs, "p")) {
            // The break goes between paragraphs only: "a" and "b" give "a\nb".
            if (hasParagraph)
                paragraphs.push_back('\n');
            hasParagraph = true;
            place = InParagraph;
            nested = 0;
            blank = false;
        } else {
            // Notes (office:annotation), shapes, ...
            skipped = 1;
        }
        break;
    case InParagraph:
        // Within a paragraph, runs of white space are one blank; spaces,
        // tabs and line breaks of its own are elements.
        blank = false;
        if (element.is(textNs, "s")) {
            const qint64 n = count(element.attribute(textNs, "c"));
            // The limit keeps one element with a huge count from filling the memory.
            paragraphs.append(size_t(qMin<qint64>(n, 1 << 16)), ' ');
            // This lets the element's own end tag be used up by the skip; otherwise it would be
            // taken for the end of a span or of the paragraph.
            skipped = 1;
        } else if (element.is(textNs, "tab")) {
            paragraphs.push_back('\t');
            skipped = 1;
        } else if (element.is(textNs, "line-break")) {
            paragraphs.push_back('\n');
            skipped = 1;
        } else if (element.is(officeNs, "annotation") || element.is(textNs, "note")) {
            skipped = 1;
        } else {
            ++nested; // a span, a link, ...
        }
        break;
    }
    return true;
}

bool OdsReader::endElement()
{
    if (skipped > 0) {
        --skipped;
        return true;
    }
    switch (place) {
    case InDocument:
        break;
    case InTable:
        if (nested > 0) {
            --nested;
            break;
        }
        // The rest of the document is not needed.
        tableRead = true;
        // False stops the parser. The flag must be set by then, as it alone sets this end apart
        // from a problem or a refusal by the sink.
        return false;
    case InRow:
        place = InTable;
        return endRow();
    case InCell:
        place = InRow;
        return endCell();
    case InParagraph:
        if (nested > 0)
            --nested;
        else
            place = InCell;
        break;
    }
    return true;
}

bool OdsReader::characters(std::string_view text)
{
    // Drops the line ends and indentation between elements.
    if (place != InParagraph || skipped > 0)
        return true;
    // Text without white space is taken whole, but only when no blank came just before: the loop
    // below has to clear that flag, or the next blank would be lost. As a member, the flag also
    // joins a run of white space split over two calls.
    if (!blank && std::none_of(text.cbegin(), text.cend(), isXmlSpace)) {
        paragraphs.append(text);
        return true;
    }
    for (const char c : text) {
        if (isXmlSpace(c)) {
            if (!blank)
                paragraphs.push_back(' ');
            blank = true;
        } else {
            paragraphs.push_back(c);
            blank = false;
        }
    }
    return true;
}

// What a cell shows when it holds no paragraph, as a file that gives none
// has it.
void OdsReader::startCell(const XmlElement &element)
{
    place = InCell;
    paragraphs.clear();
    hasParagraph = false;
    // The attributes in one pass: a sheet has a million cells.
    std::string_view repeats, type, numberValue, dateValue, timeValue, booleanValue, stringValue;
    formula = false;
    for (int i = 0; i < element.attributes(); ++i) {
        const std::string_view name = element.attributeName(i);
        if (name == "number-columns-repeated" || name == "formula") {
            if (!element.attributeIn(i, tableNs))
                continue;
            if (name == "formula")
                formula = true;
            else
                repeats = element.attributeValue(i);
            continue;
        }
        std::string_view *into = name == "value-type"  ? &type
                : name == "value"                      ? &numberValue
                : name == "date-value"                 ? &dateValue
                : name == "time-value"                 ? &timeValue
                : name == "boolean-value"              ? &booleanValue
                : name == "string-value"               ? &stringValue
                                                       : nullptr;
        // An attribute with the same name in another namespace is passed over.
        if (into && element.attributeIn(i, officeNs))
            *into = element.attributeValue(i);
    }
    columnRepeats = count(repeats);
    valueType = NoValue;
    value.clear();
    if (type == "float" || type == "percentage" || type == "currency") {
        valueType = Number;
        value = fromUtf8(numberValue);
    } else if (type == "date") {
        valueType = Date;
        value = fromUtf8(dateValue);
    } else if (type == "time") {
        valueType = Time;
        value = fromUtf8(timeValue);
    } else if (type == "boolean") {
        valueType = Boolean;
        value = booleanValue == "true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == "string") {
        valueType = String;
        // Without the attribute the value stays empty but the type is set, so endCell takes a
        // formula that gives empty text for an empty cell, not for one lacking its result.
        if (!stringValue.empty())
            value = fromUtf8(stringValue);
    }
}

bool OdsReader::endCell()
{
    std::string_view text;
    QByteArray shown; // what a value shows, in UTF-8
    // Paragraphs win over the value, even when they are empty. Only numbers are reshaped; dates
    // and times go out as the file writes them.
    if (hasParagraph) {
        text = paragraphs;
    } else if (valueType != NoValue) {
        shown = (valueType == Number ? shownNumber(value) : value).toUtf8();
        text = std::string_view(shown.constData(), size_t(shown.size()));
    } else if (formula) {
        // Left out, it would take a member from an alias without a word.
        return fail(tr("cell %1 holds a formula whose result the file does not give; open the workbook in a "
                       "spreadsheet and save it again")
                            .arg(cellName(row, int(qMin<qint64>(column, maxSheetColumns - 1)))), row);
    }
    if (!text.empty()) {
        // The sum is the column after the last repeat, so one equal to maxSheetColumns still fits.
        // Empty cells are not checked, since files repeat them up to the sheet's edge.
        if (column + columnRepeats > maxSheetColumns)
            return fail(tr("row %1 has a cell past the last column of a sheet (%2)")
                                .arg(row + 1).arg(cellName(row, maxSheetColumns - 1)), row);
        cells.add(int(column), int(columnRepeats), text);
    }
    column += columnRepeats;
    return true;
}

bool OdsReader::endRow()
{
    if (!cells.isEmpty()) {
        if (row + rowRepeats > maxSheetRows)
            return fail(tr("the sheet has text past its last row (%1)").arg(maxSheetRows), maxSheetRows);
        const SheetRow &shown = cells.row();
        // With row 4 and three repeats the sink gets rows 4, 5 and 6, and the next row is 7. Rows
        // without text are never sent, so the numbers it sees can have gaps.
        for (qint64 r = row; r < row + rowRepeats; ++r) {
            if (!(*sink)(int(r), shown))
                return false;
        }
    }
    // Empty rows may run past the end of the sheet; held at the limit, row makes any later row
    // with text fail the check above.
    row = int(qMin<qint64>(row + rowRepeats, maxSheetRows));
    return true;
}
