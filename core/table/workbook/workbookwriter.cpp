/*
 * Turns a table of texts into the bytes of an .ods or .xlsx with one sheet of text cells. write()
 * checks the size and measures the columns, hands rows and widths to ods() or xlsx(), then has
 * readsBack() read the result through WorkbookReader and compare it with the rows. An empty
 * QByteArray means failure, with the reason in error, which write() clears first. ods() makes its
 * XML in memory and packs it with ZipWriter, while xlsx() goes through libxlsxwriter and a
 * temporary file.
 */
#include "core/table/workbook/workbookwriter.h"
#include "core/table/workbook/sheetcells.h"
#include "core/table/workbook/workbookreader.h"
#include "core/table/workbook/zipwriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <algorithm>
#include <limits>

namespace {

const QString sheetName = QStringLiteral("Table");
const QString officeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString styleNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString tableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString numberNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString foNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString manifestNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
// Goes into both the mimetype part and the "/" entry of the manifest, which have to agree.
// WorkbookReader::readZip() refuses a package whose mimetype starts otherwise.
const QByteArray odsType = "application/vnd.oasis.opendocument.spreadsheet";

// Column widths in characters, wide enough to read most fields whole.
int shownWidth(int characters)
{
    // A longest field of 3 characters gives 8, one of 20 gives 22 and one of 100 gives 60.
    return qBound(8, characters + 2, 60);
}

// A field as a cell of an .xlsx holds it: spreadsheets read "_x0041_" as
// an escaped character, so such a run of the field's own is escaped.
QByteArray xlsxText(const QString &field)
{
    static const QRegularExpression escape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    if (!field.contains(QLatin1String("_x")))
        return field.toUtf8();
    // "_x0041_" becomes "_x005F_x0041_": unescapedText() turns "_x005F_" back into "_" and leaves
    // the "x0041_" after it alone.
    return QString(field).replace(escape, QStringLiteral("_x005F_\\1")).toUtf8();
}

// A paragraph's text, its blanks kept: a spreadsheet reads a run of them
// in the XML as one.
void writeParagraph(QXmlStreamWriter &xml, const QString &text)
{
    xml.writeStartElement(textNs, QStringLiteral("p"));
    QString plain;
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\t')) {
            xml.writeCharacters(plain);
            plain.clear();
            xml.writeEmptyElement(textNs, QStringLiteral("tab"));
            ++i;
            continue;
        }
        if (c != QLatin1Char(' ')) {
            plain += c;
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < text.size() && text.at(i + run) == QLatin1Char(' '))
            ++run;
        i += run;
        // The first blank of a run stays a plain one unless it opens the paragraph, where it would
        // be dropped. With 3 blanks between an "a" and a "b", one goes to plain after the "a" and
        // the other 2 become an s element with a count of 2.
        if (i - run > 0) {
            plain += c;
            --run;
        }
        if (run > 0) {
            xml.writeCharacters(plain);
            plain.clear();
            xml.writeEmptyElement(textNs, QStringLiteral("s"));
            // An s without a count stands for one blank. The attribute still lands on the s, as
            // QXmlStreamWriter keeps an empty element open until the next write.
            if (run > 1)
                xml.writeAttribute(textNs, QStringLiteral("c"), QString::number(run));
        }
    }
    xml.writeCharacters(plain);
    xml.writeEndElement();
}

QByteArray manifest()
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    // Declared ahead of the root element, which then carries the declaration; without it Qt would
    // make up a prefix.
    xml.writeNamespace(manifestNs, QStringLiteral("manifest"));
    xml.writeStartElement(manifestNs, QStringLiteral("manifest"));
    xml.writeAttribute(manifestNs, QStringLiteral("version"), QStringLiteral("1.2"));
    // These have to match the parts that ods() adds; the mimetype and the manifest itself are not
    // listed.
    const QString entries[][2] = { { QStringLiteral("/"), QString::fromLatin1(odsType) },
                                   { QStringLiteral("content.xml"), QStringLiteral("text/xml") },
                                   { QStringLiteral("styles.xml"), QStringLiteral("text/xml") } };
    for (const auto &entry : entries) {
        xml.writeEmptyElement(manifestNs, QStringLiteral("file-entry"));
        xml.writeAttribute(manifestNs, QStringLiteral("full-path"), entry[0]);
        if (entry[0] == QLatin1String("/"))
            xml.writeAttribute(manifestNs, QStringLiteral("version"), QStringLiteral("1.2"));
        xml.writeAttribute(manifestNs, QStringLiteral("media-type"), entry[1]);
    }
    xml.writeEndDocument();
    return bytes;
}

// Holds nothing but the root element, since the styles in use stand in content.xml. The manifest
// names this part, so the package has to have it.
QByteArray styles()
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeNamespace(officeNs, QStringLiteral("office"));
    xml.writeStartElement(officeNs, QStringLiteral("document-styles"));
    xml.writeAttribute(officeNs, QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeEndDocument();
    return bytes;
}

} // namespace

// Goes by the last suffix, in upper or lower case: "Staff.XLSX" gives Xlsx. When the result is
// false, *format is left as it was.
bool WorkbookWriter::formatOf(const QString &path, Format *format)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("ods"))
        *format = Ods;
    else if (suffix == QLatin1String("xlsx"))
        *format = Xlsx;
    else
        return false;
    return true;
}

QByteArray WorkbookWriter::write(const TextTable &rows, Format format)
{
    error.clear();
    if (rows.size() > maxSheetRows) {
        error = tr("the table has %1 rows, more than the %2 of a sheet").arg(rows.size()).arg(maxSheetRows);
        return QByteArray();
    }
    QVector<int> widths;
    for (int r = 0; r < rows.size(); ++r) {
        const TextRow &row = rows.at(r);
        if (row.size() > maxSheetColumns) {
            error = tr("row %1 has %2 fields, more than the %3 columns of a sheet")
                            .arg(r + 1).arg(row.size()).arg(maxSheetColumns);
            return QByteArray();
        }
        // Rows may differ in length: widths grows to the longest one, with new entries at 0, and
        // each entry ends as the longest field of its column, in UTF-16 units.
        if (widths.size() < row.size())
            widths.resize(row.size());
        for (int c = 0; c < row.size(); ++c)
            widths[c] = qMax(widths.at(c), row.at(c).size());
    }
    const QByteArray workbook = format == Ods ? ods(rows, widths) : xlsx(rows, widths);
    if (workbook.isEmpty() || !readsBack(workbook, rows))
        return QByteArray();
    return workbook;
}

QByteArray WorkbookWriter::ods(const TextTable &rows, const QVector<int> &widths)
{
    QByteArray content;
    QXmlStreamWriter xml(&content);
    xml.writeStartDocument();
    for (const auto &ns : { std::make_pair(officeNs, "office"), std::make_pair(styleNs, "style"),
                            std::make_pair(tableNs, "table"), std::make_pair(textNs, "text"),
                            std::make_pair(numberNs, "number"), std::make_pair(foNs, "fo") })
        xml.writeNamespace(ns.first, QLatin1String(ns.second));
    xml.writeStartElement(officeNs, QStringLiteral("document-content"));
    xml.writeAttribute(officeNs, QStringLiteral("version"), QStringLiteral("1.2"));

    // A text format for every cell, so that what is typed in later stays
    // text too, and a style for each width of column.
    xml.writeStartElement(officeNs, QStringLiteral("automatic-styles"));
    // Names link these formats: columns and cells name the cell style "ce1", which names the data
    // style "text". A name changed in one place breaks the link.
    xml.writeStartElement(numberNs, QStringLiteral("text-style"));
    xml.writeAttribute(styleNs, QStringLiteral("name"), QStringLiteral("text"));
    xml.writeEmptyElement(numberNs, QStringLiteral("text-content"));
    xml.writeEndElement();
    xml.writeEmptyElement(styleNs, QStringLiteral("style"));
    xml.writeAttribute(styleNs, QStringLiteral("name"), QStringLiteral("ce1"));
    xml.writeAttribute(styleNs, QStringLiteral("family"), QStringLiteral("table-cell"));
    xml.writeAttribute(styleNs, QStringLiteral("data-style-name"), QStringLiteral("text"));
    QVector<int> shown;
    for (const int width : widths)
        shown.append(shownWidth(width));
    // Columns of equal width share a style. Longest fields of 3, 20 and 5 are shown as 8, 22 and
    // 8, which leaves 8 and 22 here and makes the styles "co8" and "co22", the latter 4.40cm wide.
    // std::unique drops only equal neighbours, hence the sort.
    QVector<int> distinct = shown;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (const int width : qAsConst(distinct)) {
        xml.writeStartElement(styleNs, QStringLiteral("style"));
        xml.writeAttribute(styleNs, QStringLiteral("name"), QStringLiteral("co%1").arg(width));
        xml.writeAttribute(styleNs, QStringLiteral("family"), QStringLiteral("table-column"));
        xml.writeEmptyElement(styleNs, QStringLiteral("table-column-properties"));
        // About a fifth of a centimetre a character.
        xml.writeAttribute(styleNs, QStringLiteral("column-width"), QStringLiteral("%1cm").arg(width * 0.2, 0, 'f', 2));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(officeNs, QStringLiteral("body"));
    xml.writeStartElement(officeNs, QStringLiteral("spreadsheet"));
    xml.writeStartElement(tableNs, QStringLiteral("table"));
    xml.writeAttribute(tableNs, QStringLiteral("name"), sheetName);
    // Goes through shown, not distinct: the sheet needs one element for each column, in order.
    for (const int width : qAsConst(shown)) {
        xml.writeEmptyElement(tableNs, QStringLiteral("table-column"));
        xml.writeAttribute(tableNs, QStringLiteral("style-name"), QStringLiteral("co%1").arg(width));
        xml.writeAttribute(tableNs, QStringLiteral("default-cell-style-name"), QStringLiteral("ce1"));
    }
    for (const TextRow &row : rows) {
        xml.writeStartElement(tableNs, QStringLiteral("table-row"));
        // A row element needs at least one cell in this format, so a row without fields gets a
        // blank one and the rows after it keep their numbers.
        if (row.isEmpty())
            xml.writeEmptyElement(tableNs, QStringLiteral("table-cell"));
        for (const QString &field : row) {
            xml.writeStartElement(tableNs, QStringLiteral("table-cell"));
            xml.writeAttribute(tableNs, QStringLiteral("style-name"), QStringLiteral("ce1"));
            xml.writeAttribute(officeNs, QStringLiteral("value-type"), QStringLiteral("string"));
            writeParagraph(xml, field);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // Closes the table, spreadsheet, body and root elements, which are still open.
    xml.writeEndDocument();

    // The type first and stored, where tools look for it.
    ZipWriter zip;
    zip.add(QStringLiteral("mimetype"), odsType, ZipWriter::Stored);
    zip.add(QStringLiteral("content.xml"), content);
    zip.add(QStringLiteral("styles.xml"), styles());
    zip.add(QStringLiteral("META-INF/manifest.xml"), manifest());
    const QByteArray workbook = zip.finish();
    if (workbook.isEmpty())
        error = tr("the workbook can't be made (%1)").arg(zip.errorString());
    return workbook;
}

QByteArray WorkbookWriter::xlsx(const TextTable &rows, const QVector<int> &widths)
{
    // The library writes to a file of its own, which is read back whole.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("quillet-XXXXXX.xlsx")));
    // Opening makes the file and settles its name. Closing it leaves it on the disk, so the
    // library can write to that path; it is removed when file goes out of scope.
    if (!file.open()) {
        error = tr("no temporary file can be made (%1)").arg(file.errorString());
        return QByteArray();
    }
    file.close();
    const QByteArray path = QFile::encodeName(file.fileName());
    lxw_workbook *workbook = workbook_new(path.constData());
    lxw_worksheet *sheet = workbook ? workbook_add_worksheet(workbook, sheetName.toUtf8().constData()) : nullptr;
    lxw_format *text = workbook ? workbook_add_format(workbook) : nullptr;
    if (!sheet || !text) {
        error = tr("the workbook can't be made");
        if (workbook)
            workbook_close(workbook);
        return QByteArray();
    }
    // "@" is the format code for text. The columns get it as well as the cells, so digits such as
    // "007" typed in later keep their zeros.
    format_set_num_format(text, "@");
    lxw_error result = LXW_NO_ERROR;
    for (int c = 0; c < widths.size() && result == LXW_NO_ERROR; ++c)
        result = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), shownWidth(widths.at(c)), text);
    for (int r = 0; r < rows.size() && result == LXW_NO_ERROR; ++r) {
        const TextRow &row = rows.at(r);
        for (int c = 0; c < row.size() && result == LXW_NO_ERROR; ++c)
            result = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), xlsxText(row.at(c)).constData(), text);
        if (result != LXW_NO_ERROR)
            error = tr("row %1 can't be written (%2)").arg(r + 1).arg(QString::fromLatin1(lxw_strerror(result)));
    }
    // Closing writes the file and frees the workbook, so it comes before the return for a failed
    // row too.
    const lxw_error closed = workbook_close(workbook);
    if (!error.isEmpty())
        return QByteArray();
    if (result == LXW_NO_ERROR && closed != LXW_NO_ERROR) {
        error = tr("the workbook can't be made (%1)").arg(QString::fromLatin1(lxw_strerror(closed)));
        return QByteArray();
    }
    // Declared after file, so it is destroyed, and thereby closed, before file removes what it
    // reads.
    QFile written(file.fileName());
    if (!written.open(QIODevice::ReadOnly)) {
        error = tr("the workbook can't be read back (%1)").arg(written.errorString());
        return QByteArray();
    }
    return written.readAll();
}

bool WorkbookWriter::readsBack(const QByteArray &workbook, const TextTable &rows)
{
    int expected = 0;
    // The reader hands on only rows that hold text, so rows without fields are stepped over. With
    // fields in rows 0 and 2 alone, expected goes from 0 to 1 and on to 2.
    const auto nextRowWithFields = [&] {
        while (expected < rows.size() && rows.at(expected).isEmpty())
            ++expected;
    };
    nextRowWithFields();
    WorkbookReader reader;
    reader.setUnpackLimit(std::numeric_limits<qint64>::max());
    const bool read = reader.read(workbook, [&](int row, const SheetRow &cells) {
        // A stop here leaves reader.problem() empty, which is how a mismatch is told from a failed
        // read below.
        if (row != expected || int(cells.size()) != rows.at(row).size())
            return false;
        for (int c = 0; c < rows.at(row).size(); ++c) {
            if (cells.at(size_t(c)).column != c || cells.at(size_t(c)).string() != rows.at(row).at(c))
                return false;
        }
        ++expected;
        nextRowWithFields();
        return true;
    });
    // A read that ends well may still have missed the last rows: expected is then short of
    // rows.size().
    if (read && expected == rows.size())
        return true;
    error = read || reader.problem().text.isEmpty()
            ? tr("the workbook would not give row %1 of the table again").arg(expected + 1)
            : tr("the workbook would not read back (%1)").arg(reader.problem().text);
    return false;
}
