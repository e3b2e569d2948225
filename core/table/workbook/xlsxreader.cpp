/*
 * Reads one sheet out of a zipped workbook and hands its rows to a sink, one at a time and in
 * order. The path runs from the package's relationships to the workbook part, from there to the
 * sheet list and the sheet's own part, then through the shared strings, which must be loaded
 * before the cells that refer to them by index. The sheet is parsed as a stream: the reader is
 * itself the XML handler, and a small state machine turns elements into cells and cells into rows.
 * Rows reach the sink before the part's end has been checked, so a caller must discard what it
 * received when the reading returns false.
 */
#include "core/table/workbook/xlsxreader.h"
#include "core/table/workbook/ziparchive.h"
#include "core/table/workbook/zippart.h"

#include <QDir>

#include <charconv>

namespace {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

// A number as Qt reads it; plain digits, as nearly all are, quicker.
int number(std::string_view text, bool *ok)
{
    int n = 0;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), n);
    // Both tests are needed: from_chars also succeeds on the leading digits of "12x" and would
    // give 12. What it refuses whole, such as "+5", goes on to Qt.
    if (read.ec == std::errc() && read.ptr == text.data() + text.size()) {
        *ok = true;
        return n;
    }
    return QByteArray(text.data(), int(text.size())).toInt(ok);
}

// A relationship's target as a part name: relative to the folder of the
// part that names it, or absolute.
QString partName(const QString &from, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    // Without a slash the index is -1 and the folder is empty, so the package's own targets stay
    // as they are. From "xl/workbook.xml", the target "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml".
    const int slash = from.lastIndexOf(QLatin1Char('/'));
    return QDir::cleanPath(from.left(slash + 1) + target);
}

// The part "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels"; the empty
// name, which stands for the package itself, gives "_rels/.rels".
QString relationsOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QLatin1String("_rels/") + part.mid(slash + 1) + QLatin1String(".rels");
}

// The relationships a part's .rels names, by their ids.
class RelationList : public XmlHandler
{
public:
    RelationList(const QString &part, QHash<QString, XlsxReader::Relation> *relations)
        : part(part), relations(relations)
    {
    }

    bool startElement(const XmlElement &element) override
    {
        // Targets are resolved here, while the naming part is known, so that users of the hash get
        // names to look up in the archive. A repeated id replaces the earlier entry.
        if (element.name == "Relationship")
            relations->insert(fromUtf8(element.attribute({}, "Id")),
                              XlsxReader::Relation{ fromUtf8(element.attribute({}, "Type")),
                                                    partName(part, fromUtf8(element.attribute({}, "Target"))) });
        return true;
    }
    bool endElement() override { return true; }
    bool characters(std::string_view) override { return true; }

private:
    QString part;
    QHash<QString, XlsxReader::Relation> *relations;
};

// The workbook's sheets, by their names and relationships' ids.
class SheetList : public XmlHandler
{
public:
    bool startElement(const XmlElement &element) override
    {
        // The relationship's id, in whichever namespace the file uses.
        if (element.name == "sheet")
            sheets.append({ fromUtf8(element.attribute({}, "name")), fromUtf8(element.namespacedAttribute("id")) });
        return true;
    }
    bool endElement() override { return true; }
    bool characters(std::string_view) override { return true; }

    // Pairs of a sheet's name and its relationship's id, in the order of the file, which decides
    // what the first sheet is.
    QVector<QPair<QString, QString>> sheets;
};

// Gathers all shared strings into one block. The list of starts must already hold a 0, as each
// item adds only its end, which is the start of the next.
class SharedStrings : public XmlHandler
{
public:
    SharedStrings(QByteArray *text, QVector<int> *starts) : text(text), starts(starts) {}

    bool startElement(const XmlElement &element) override
    {
        if (inItem) {
            item.startElement(element);
        } else if (element.name == "si") {
            inItem = true;
            item.clear();
        }
        return true;
    }
    bool endElement() override
    {
        // The item's endElement() gives false when the element closed is the item itself, and true
        // for those nested in it.
        if (inItem && !item.endElement()) {
            item.appendTo(*text);
            // Added for an empty string too, or later indexes would shift: "ab", "" and "c" make
            // the starts 0, 2, 2, 3.
            starts->append(text->size());
            inItem = false;
        }
        return true;
    }
    bool characters(std::string_view text) override
    {
        if (inItem)
            item.characters(text);
        return true;
    }

private:
    QByteArray *text;
    QVector<int> *starts;
    StringItem item;
    bool inItem = false;
};

} // namespace

// Always false, so that a check can record its problem and give up in one statement. The row
// counts from 0; -1 means that no row is concerned.
bool XlsxReader::fail(const QString &text, int at)
{
    trouble.text = text;
    trouble.row = at;
    return false;
}

bool XlsxReader::damaged(const XmlParser &xml, const QString &part, int at)
{
    return fail(tr("its part %1 is damaged (%2, line %3)").arg(part, xml.errorString()).arg(xml.lineNumber()), at);
}

bool XlsxReader::readPart(ZipArchive &zip, const QString &name, QByteArray *content)
{
    return zip.read(name, content) || fail(zip.errorString());
}

bool XlsxReader::readRelations(ZipArchive &zip, const QString &part, QHash<QString, Relation> *relations)
{
    const QString name = relationsOf(part);
    QByteArray content;
    if (!readPart(zip, name, &content))
        return false;
    RelationList list(part, relations);
    XmlParser xml(list);
    if (xml.parse(content))
        return true;
    if (xml.result() == XmlParser::DocumentType)
        return fail(tr("its part %1 declares a document type, which no workbook does").arg(name));
    return damaged(xml, name);
}

bool XlsxReader::read(ZipArchive &zip, const QString &sheet, const RowSink &sink)
{
    // Everything left by an earlier reading goes, so that one reader can serve several workbooks.
    names.clear();
    found = false;
    sharedText.clear();
    sharedStarts = { 0 };
    sheetPart.clear();
    trouble = SheetProblem();

    QHash<QString, Relation> package;
    if (!readRelations(zip, QString(), &package))
        return false;
    QString workbook;
    for (const Relation &relation : qAsConst(package)) {
        // Only the end of the type is compared, since the standard's strict and transitional forms
        // put different URIs before it.
        if (relation.type.endsWith(QLatin1String("/officeDocument")))
            workbook = relation.target;
    }
    if (workbook.isEmpty())
        return fail(tr("it names no workbook in it"));
    QHash<QString, Relation> relations;
    if (!readRelations(zip, workbook, &relations))
        return false;

    QByteArray content;
    if (!readPart(zip, workbook, &content))
        return false;
    SheetList list;
    XmlParser xml(list);
    if (!xml.parse(content)) {
        if (xml.result() == XmlParser::DocumentType)
            return fail(tr("its part %1 declares a document type, which no workbook does").arg(workbook));
        return damaged(xml, workbook);
    }
    // The loop goes on after the sheet is found, to gather the other names as well. Of two sheets
    // with the same name the first is taken.
    for (const auto &entry : qAsConst(list.sheets)) {
        names.append(entry.first);
        if (found || !(sheet.isEmpty() || entry.first == sheet))
            continue;
        found = true;
        // An id that no relationship has gives a default Relation, whose target is empty.
        sheetPart = relations.value(entry.second).target;
        if (sheetPart.isEmpty())
            return fail(tr("its sheet \"%1\" has no part in it").arg(entry.first));
    }
    // No problem is recorded here: sheetFound() tells the caller, and sheetNames() what there was
    // to choose from.
    if (!found)
        return false;

    // Done only once the sheet is known to exist. A workbook without shared strings is fine: the
    // lone 0 in sharedStarts then makes each index out of range.
    for (const Relation &relation : qAsConst(relations)) {
        if (relation.type.endsWith(QLatin1String("/sharedStrings")) && !readSharedStrings(zip, relation.target))
            return false;
    }
    return readSheet(zip, sink);
}

// The large parts are read as they are unpacked.
bool XlsxReader::readSharedStrings(ZipArchive &zip, const QString &part)
{
    const std::unique_ptr<ZipPart> content = zip.open(part);
    if (!content)
        return fail(zip.errorString());
    SharedStrings strings(&sharedText, &sharedStarts);
    XmlParser xml(strings);
    const bool parsed = xml.parse(content.get());
    if (xml.result() == XmlParser::DocumentType)
        return fail(tr("its shared strings declare a document type, which no workbook does"));
    // Damaged data may fail the XML before their checksum shows it.
    if (!content->checkEnd())
        return fail(zip.errorString());
    return parsed || damaged(xml, part);
}

bool XlsxReader::readSheet(ZipArchive &zip, const RowSink &rowSink)
{
    const std::unique_ptr<ZipPart> content = zip.open(sheetPart);
    if (!content)
        return fail(zip.errorString());
    // Only the address is kept, so the sink must outlive the parsing below.
    sink = &rowSink;
    place = InSheet;
    skipped = 0;
    row = -1;
    XmlParser xml(*this);
    const bool parsed = xml.parse(content.get());
    switch (xml.result()) {
    case XmlParser::Read:
        break;
    // Either one of the handlers has recorded its problem through fail(), or the sink wanted no
    // more and the problem stays empty.
    case XmlParser::Stopped:
        return false;
    case XmlParser::DocumentType:
        return fail(tr("its sheet declares a document type, which no workbook does"));
    case XmlParser::Malformed:
        break;
    }
    // Comes before the XML's own error, so that a damaged archive is reported as such. It also
    // runs after a good parse, as broken data can still be well-formed.
    if (!content->checkEnd())
        return fail(zip.errorString());
    return parsed || damaged(xml, sheetPart, row);
}

bool XlsxReader::startElement(const XmlElement &element)
{
    // Counts the depth in an element left out: with one child it goes 1, 2, 1, 0. Its end tags are
    // thus used up here and never taken for the end of the cell or row around it.
    if (skipped > 0) {
        ++skipped;
        return true;
    }
    switch (place) {
    // Elements around the rows are passed through, not skipped, since the rows lie inside them.
    case InSheet:
        if (element.name == "row")
            return startRow(element);
        break;
    case InRow:
        if (element.name == "c")
            return startCell(element);
        skipped = 1;
        break;
    case InCell:
        if (element.name == "v") {
            place = InValue;
            valued = true;
            value.clear();
        } else if (element.name == "is") {
            place = InInlineString;
            valued = true;
            inlineString.clear();
        } else {
            // The formula's text is not wanted, only the fact that there is one, for endCell() to
            // tell a missing result from an empty cell.
            formula = formula || element.name == "f";
            skipped = 1;
        }
        break;
    case InValue:
        skipped = 1;
        break;
    case InInlineString:
        inlineString.startElement(element);
        break;
    }
    return true;
}

bool XlsxReader::endElement()
{
    if (skipped > 0) {
        --skipped;
        return true;
    }
    switch (place) {
    case InSheet:
        break;
    case InRow:
        place = InSheet;
        // A row without text is not handed over; the sink sees the gap in the row numbers. When
        // the sink returns false the parser stops.
        return cells.isEmpty() || (*sink)(row, cells.row());
    case InCell:
        place = InRow;
        return endCell();
    case InValue:
        place = InCell;
        break;
    case InInlineString:
        // False once the inline string itself closes. Its text then goes into value, so that
        // endCell() finds it where a plain value would be.
        if (!inlineString.endElement()) {
            const QByteArray text = inlineString.text().toUtf8();
            value.assign(text.constData(), size_t(text.size()));
            place = InCell;
        }
        break;
    }
    return true;
}

bool XlsxReader::characters(std::string_view text)
{
    if (skipped > 0)
        return true;
    if (place == InValue)
        value.append(text);
    else if (place == InInlineString)
        inlineString.characters(text);
    return true;
}

bool XlsxReader::startRow(const XmlElement &element)
{
    const std::string_view reference = element.attribute({}, "r");
    bool numbered = false;
    const int given = number(reference, &numbered);
    // The file counts rows from 1, the reader from 0: r="3" gives 2. A row without a usable number
    // follows the one before.
    const int next = numbered ? given - 1 : row + 1;
    // Rows must strictly ascend, so a repeated number is refused too. As row starts at -1, r="1"
    // is the lowest accepted.
    if (next <= row || next < 0)
        return fail(tr("its sheet is damaged (row %1 comes after row %2)").arg(next + 1).arg(row + 1), row);
    if (next >= maxSheetRows)
        return fail(tr("the sheet has text past its last row (%1)").arg(maxSheetRows), maxSheetRows);
    row = next;
    place = InRow;
    cells.clear();
    column = -1;
    return true;
}

bool XlsxReader::startCell(const XmlElement &element)
{
    // Its attributes in one pass: a sheet has a million cells.
    std::string_view reference, kind;
    for (int i = 0; i < element.attributes(); ++i) {
        const std::string_view name = element.attributeName(i);
        if (name == "r" && element.attributeIn(i, {}))
            reference = element.attributeValue(i);
        else if (name == "t" && element.attributeIn(i, {}))
            kind = element.attributeValue(i);
    }
    // Cells may leave gaps: after A and C, at columns 0 and 2, a cell without a reference takes
    // column 3.
    const int next = reference.empty() ? column + 1 : columnOfCellName(reference);
    // Columns must ascend within their row, which startRow() begins at -1.
    if (next <= column)
        return fail(tr("its sheet is damaged (cell %1 is out of place)").arg(fromUtf8(reference)), row);
    if (next >= maxSheetColumns)
        return fail(tr("row %1 has a cell past the last column of a sheet (%2)")
                            .arg(row + 1).arg(cellName(row, maxSheetColumns - 1)), row);
    column = next;
    place = InCell;
    if (kind == "s")
        type = SharedString;
    else if (kind == "b")
        type = BooleanValue;
    else if (kind == "str" || kind == "inlineStr")
        type = TextValue;
    else if (kind == "e" || kind == "d")
        type = ErrorOrDate;
    else
        type = NumberValue;
    value.clear();
    // Set by the value's element, not by its text: an empty result counts as given, so its formula
    // is not reported.
    valued = false;
    formula = false;
    return true;
}

bool XlsxReader::endCell()
{
    if (!valued) {
        // Left out, it would take a member from an alias without a word.
        if (formula)
            return fail(tr("cell %1 holds a formula whose result the file does not give; open the workbook in a "
                           "spreadsheet and save it again")
                                .arg(cellName(row, column)), row);
        return true;
    }
    // Declared outside the switch because text may point into it until the cell is added.
    QByteArray shown; // what a value shows, when not the value itself
    std::string_view text = value;
    switch (type) {
    case SharedString: {
        bool ok = false;
        const int index = number(value, &ok);
        // The last start is only the end of the last string, so n strings make n + 1 starts and n
        // - 1 is the highest index.
        if (!ok || index < 0 || index >= sharedStarts.size() - 1)
            return fail(tr("its sheet is damaged (cell %1 names no shared string)").arg(cellName(row, column)), row);
        // The shared strings stay as they are while the sheet is read.
        const int size = sharedStarts.at(index + 1) - sharedStarts.at(index);
        if (size > 0)
            cells.addInPlace(column, std::string_view(sharedText.constData() + sharedStarts.at(index), size_t(size)));
        return true;
    }
    case BooleanValue:
        shown = QByteArray::fromRawData(value.data(), int(value.size())).trimmed() == "1" ? QByteArrayLiteral("TRUE")
                                                                                       : QByteArrayLiteral("FALSE");
        text = std::string_view(shown.constData(), size_t(shown.size()));
        break;
    case TextValue:
        shown = unescapedText(QString::fromUtf8(value.data(), int(value.size()))).toUtf8();
        text = std::string_view(shown.constData(), size_t(shown.size()));
        break;
    // Shown just as the file stores it: text already refers to value.
    case ErrorOrDate:
        break;
    case NumberValue:
        shown = shownNumber(QString::fromUtf8(value.data(), int(value.size()))).toUtf8();
        text = std::string_view(shown.constData(), size_t(shown.size()));
        break;
    }
    // Empty text makes no cell, so a row of nothing else counts as empty when it ends.
    if (!text.empty())
        cells.add(column, 1, text);
    return true;
}
