#include "core/table/workbook/odsreader.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

const QString officeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString tableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

bool is(const QXmlStreamReader &xml, const QString &ns, const char *name)
{
    return xml.name() == QLatin1String(name) && xml.namespaceUri() == ns;
}

// A repeat count; 1 when absent or unreadable, as a spreadsheet takes it.
qint64 repeats(const QXmlStreamAttributes &attributes, const char *attribute)
{
    bool ok = false;
    const qint64 n = attributes.value(tableNs, QLatin1String(attribute)).toLongLong(&ok);
    return ok && n > 0 ? n : 1;
}

bool isXmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

} // namespace

bool OdsReader::fail(const QString &text, int at)
{
    trouble.text = text;
    trouble.row = at;
    return false;
}

bool OdsReader::read(QIODevice *content, const QString &sheet, const RowSink &sink)
{
    names.clear();
    found = false;
    trouble = SheetProblem();
    QXmlStreamReader xml(content);
    bool spreadsheet = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // No spreadsheet has one; entities could only make it larger.
            return fail(tr("its content declares a document type, which no spreadsheet does"));
        case QXmlStreamReader::StartElement:
            if (is(xml, officeNs, "spreadsheet")) {
                spreadsheet = true;
            } else if (spreadsheet && is(xml, tableNs, "table")) {
                const QString name = xml.attributes().value(tableNs, QLatin1String("name")).toString();
                names.append(name);
                if (sheet.isEmpty() || name == sheet) {
                    found = true;
                    return readTable(xml, sink);
                }
                xml.skipCurrentElement();
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return fail(tr("its content is damaged (%1, line %2)").arg(xml.errorString()).arg(xml.lineNumber()));
    if (!spreadsheet)
        return fail(tr("it is no spreadsheet"));
    return false;
}

// The rows of a table, also those in groups of rows.
bool OdsReader::readTable(QXmlStreamReader &xml, const RowSink &sink)
{
    row = 0;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (is(xml, tableNs, "table-row")) {
                if (!readRow(xml, sink))
                    return false;
            } else if (is(xml, tableNs, "table-rows") || is(xml, tableNs, "table-header-rows")
                       || is(xml, tableNs, "table-row-group")) {
                ++depth;
            } else {
                xml.skipCurrentElement();
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return fail(tr("its content is damaged (%1, line %2)").arg(xml.errorString()).arg(xml.lineNumber()), row);
    return true;
}

bool OdsReader::readRow(QXmlStreamReader &xml, const RowSink &sink)
{
    const qint64 rowRepeats = repeats(xml.attributes(), "number-rows-repeated");
    cells.clear();
    qint64 column = 0;
    while (xml.readNextStartElement()) {
        const bool covered = is(xml, tableNs, "covered-table-cell");
        if (!covered && !is(xml, tableNs, "table-cell")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        const qint64 columnRepeats = repeats(attributes, "number-columns-repeated");
        QString text;
        if (covered)
            xml.skipCurrentElement();
        else if (!cellText(xml, attributes, column, &text))
            return false;
        if (!text.isEmpty()) {
            if (column + columnRepeats > maxSheetColumns)
                return fail(tr("row %1 has a cell past the last column of a sheet (%2)")
                                    .arg(row + 1).arg(cellName(row, maxSheetColumns - 1)), row);
            for (qint64 c = column; c < column + columnRepeats; ++c)
                cells.append(SheetCell{ int(c), text });
        }
        column += columnRepeats;
    }
    if (xml.hasError())
        return fail(tr("its content is damaged (%1, line %2)").arg(xml.errorString()).arg(xml.lineNumber()), row);
    if (!cells.isEmpty()) {
        if (row + rowRepeats > maxSheetRows)
            return fail(tr("the sheet has text past its last row (%1)").arg(maxSheetRows), maxSheetRows);
        for (qint64 r = row; r < row + rowRepeats; ++r) {
            if (!sink(int(r), cells))
                return false;
        }
    }
    row = int(qMin<qint64>(row + rowRepeats, maxSheetRows));
    return true;
}

// The text of a cell as it is shown: its paragraphs (as lines), or, in a
// file that gives none, its value.
bool OdsReader::cellText(QXmlStreamReader &xml, const QXmlStreamAttributes &attributes, qint64 column,
                         QString *text)
{
    const auto type = attributes.value(officeNs, QLatin1String("value-type"));
    const bool formula = attributes.hasAttribute(tableNs, QLatin1String("formula"));
    const int cellRow = row;
    bool paragraphs = false;
    while (xml.readNextStartElement()) {
        if (!is(xml, textNs, "p")) {
            // Notes (office:annotation), shapes, ...
            xml.skipCurrentElement();
            continue;
        }
        if (paragraphs)
            text->append(QLatin1Char('\n'));
        paragraphs = true;
        // Within a paragraph, runs of white space are one blank; spaces,
        // tabs and line breaks of its own are elements.
        int depth = 1;
        bool blank = false;
        while (depth > 0 && !xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::Characters: {
                const auto characters = xml.text();
                if (!blank && std::none_of(characters.cbegin(), characters.cend(), isXmlSpace)) {
                    text->append(characters);
                    break;
                }
                for (const QChar c : characters) {
                    if (isXmlSpace(c)) {
                        if (!blank)
                            text->append(QLatin1Char(' '));
                        blank = true;
                    } else {
                        text->append(c);
                        blank = false;
                    }
                }
                break;
            }
            case QXmlStreamReader::StartElement:
                blank = false;
                if (is(xml, textNs, "s")) {
                    bool ok = false;
                    const int n = xml.attributes().value(textNs, QLatin1String("c")).toInt(&ok);
                    text->append(QString(ok && n > 0 ? qMin(n, 1 << 16) : 1, QLatin1Char(' ')));
                    xml.skipCurrentElement();
                } else if (is(xml, textNs, "tab")) {
                    text->append(QLatin1Char('\t'));
                    xml.skipCurrentElement();
                } else if (is(xml, textNs, "line-break")) {
                    text->append(QLatin1Char('\n'));
                    xml.skipCurrentElement();
                } else if (is(xml, officeNs, "annotation") || is(xml, textNs, "note")) {
                    xml.skipCurrentElement();
                } else {
                    ++depth; // a span, a link, ...
                }
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            default:
                break;
            }
        }
    }
    if (xml.hasError())
        return fail(tr("its content is damaged (%1, line %2)").arg(xml.errorString()).arg(xml.lineNumber()),
                    cellRow);
    if (paragraphs)
        return true;
    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency"))
        *text = shownNumber(attributes.value(officeNs, QLatin1String("value")).toString());
    else if (type == QLatin1String("date"))
        *text = attributes.value(officeNs, QLatin1String("date-value")).toString();
    else if (type == QLatin1String("time"))
        *text = attributes.value(officeNs, QLatin1String("time-value")).toString();
    else if (type == QLatin1String("boolean"))
        *text = attributes.value(officeNs, QLatin1String("boolean-value")) == QLatin1String("true")
                ? QStringLiteral("TRUE")
                : QStringLiteral("FALSE");
    else if (type == QLatin1String("string"))
        *text = attributes.value(officeNs, QLatin1String("string-value")).toString();
    else if (formula)
        // Left out, it would take a member from an alias without a word.
        return fail(tr("cell %1 holds a formula whose result the file does not give; open the workbook in a "
                       "spreadsheet and save it again")
                            .arg(cellName(cellRow, int(qMin<qint64>(column, maxSheetColumns - 1)))), cellRow);
    return true;
}
