#include "core/table/workbook/xlsxreader.h"
#include "core/table/workbook/ziparchive.h"
#include "core/table/workbook/zippart.h"

#include <QDir>
#include <QXmlStreamReader>

namespace {

bool is(const QXmlStreamReader &xml, const char *name)
{
    return xml.name() == QLatin1String(name);
}

// Excel writes characters that XML can't hold as _xHHHH_ (and a "_x"
// of the text itself as _x005F_x).
QString unescaped(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x')
            && text.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                plain.append(QChar(code));
                i += 6;
                continue;
            }
        }
        plain.append(text.at(i));
    }
    return plain;
}

// The text of a shared or inline string: its runs, without the phonetic
// ones (rPh) that only guide pronunciation.
QString stringItem(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (is(xml, "t"))
                text += xml.readElementText(QXmlStreamReader::SkipChildElements);
            else if (is(xml, "rPh"))
                xml.skipCurrentElement();
            else
                ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return unescaped(text);
}

// A relationship's target as a part name: relative to the folder of the
// part that names it, or absolute.
QString partName(const QString &from, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const int slash = from.lastIndexOf(QLatin1Char('/'));
    return QDir::cleanPath(from.left(slash + 1) + target);
}

QString relationsOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QLatin1String("_rels/") + part.mid(slash + 1) + QLatin1String(".rels");
}

} // namespace

bool XlsxReader::fail(const QString &text, int row)
{
    trouble.text = text;
    trouble.row = row;
    return false;
}

bool XlsxReader::damaged(const QXmlStreamReader &xml, const QString &part, int row)
{
    return fail(tr("its part %1 is damaged (%2, line %3)").arg(part, xml.errorString()).arg(xml.lineNumber()), row);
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
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(tr("its part %1 declares a document type, which no workbook does").arg(name));
        if (token == QXmlStreamReader::StartElement && is(xml, "Relationship")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            relations->insert(attributes.value(QLatin1String("Id")).toString(),
                              Relation{ attributes.value(QLatin1String("Type")).toString(),
                                        partName(part, attributes.value(QLatin1String("Target")).toString()) });
        }
    }
    return !xml.hasError() || damaged(xml, name);
}

bool XlsxReader::read(ZipArchive &zip, const QString &sheet, const RowSink &sink)
{
    names.clear();
    found = false;
    sharedStrings.clear();
    trouble = SheetProblem();

    QHash<QString, Relation> package;
    if (!readRelations(zip, QString(), &package))
        return false;
    QString workbook;
    for (const Relation &relation : qAsConst(package)) {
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
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(tr("its part %1 declares a document type, which no workbook does").arg(workbook));
        if (token != QXmlStreamReader::StartElement || !is(xml, "sheet"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString name = attributes.value(QLatin1String("name")).toString();
        names.append(name);
        if (found || !(sheet.isEmpty() || name == sheet))
            continue;
        found = true;
        // The relationship's id, in whichever namespace the file uses.
        for (const QXmlStreamAttribute &attribute : attributes) {
            if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                sheetPart = relations.value(attribute.value().toString()).target;
        }
        if (sheetPart.isEmpty())
            return fail(tr("its sheet \"%1\" has no part in it").arg(name));
    }
    if (xml.hasError())
        return damaged(xml, workbook);
    if (!found)
        return false;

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
    QXmlStreamReader xml(content.get());
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(tr("its shared strings declare a document type, which no workbook does"));
        if (token == QXmlStreamReader::StartElement && is(xml, "si"))
            sharedStrings.append(stringItem(xml));
    }
    // Damaged data may fail the XML before their checksum shows it.
    if (!content->checkEnd())
        return fail(zip.errorString());
    return !xml.hasError() || damaged(xml, part);
}

bool XlsxReader::readSheet(ZipArchive &zip, const RowSink &sink)
{
    const std::unique_ptr<ZipPart> content = zip.open(sheetPart);
    if (!content)
        return fail(zip.errorString());
    QXmlStreamReader xml(content.get());
    int row = -1;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(tr("its sheet declares a document type, which no workbook does"));
        if (token != QXmlStreamReader::StartElement || !is(xml, "row"))
            continue;
        bool numbered = false;
        const int number = xml.attributes().value(QLatin1String("r")).toInt(&numbered);
        const int next = numbered ? number - 1 : row + 1;
        if (next <= row || next < 0)
            return fail(tr("its sheet is damaged (row %1 comes after row %2)").arg(next + 1).arg(row + 1), row);
        if (next >= maxSheetRows)
            return fail(tr("the sheet has text past its last row (%1)").arg(maxSheetRows), maxSheetRows);
        row = next;
        if (!readRow(xml, row, sink)) {
            if (xml.hasError() && !content->checkEnd())
                return fail(zip.errorString());
            return false;
        }
    }
    if (!content->checkEnd())
        return fail(zip.errorString());
    return !xml.hasError() || damaged(xml, sheetPart, row);
}

bool XlsxReader::readRow(QXmlStreamReader &xml, int row, const RowSink &sink)
{
    cells.clear();
    int column = -1;
    while (xml.readNextStartElement()) {
        if (!is(xml, "c")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        const auto reference = attributes.value(QLatin1String("r"));
        const int next = reference.isEmpty() ? column + 1 : columnOfCellName(reference.toString());
        if (next <= column)
            return fail(tr("its sheet is damaged (cell %1 is out of place)").arg(reference.toString()), row);
        if (next >= maxSheetColumns)
            return fail(tr("row %1 has a cell past the last column of a sheet (%2)")
                                .arg(row + 1).arg(cellName(row, maxSheetColumns - 1)), row);
        column = next;
        QString text;
        if (!cellText(xml, attributes.value(QLatin1String("t")).toString(), row, column, &text))
            return false;
        if (!text.isEmpty())
            cells.append(SheetCell{ column, text });
    }
    if (xml.hasError())
        return damaged(xml, sheetPart, row);
    return cells.isEmpty() || sink(row, cells);
}

bool XlsxReader::cellText(QXmlStreamReader &xml, const QString &type, int row, int column, QString *text)
{
    bool formula = false;
    bool valued = false;
    QString value;
    while (xml.readNextStartElement()) {
        if (is(xml, "v")) {
            valued = true;
            value = xml.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (is(xml, "is")) {
            valued = true;
            value = stringItem(xml);
        } else {
            formula = formula || is(xml, "f");
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        return damaged(xml, sheetPart, row);
    if (!valued) {
        // Left out, it would take a member from an alias without a word.
        if (formula)
            return fail(tr("cell %1 holds a formula whose result the file does not give; open the workbook in a "
                           "spreadsheet and save it again")
                                .arg(cellName(row, column)), row);
        return true;
    }
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= sharedStrings.size())
            return fail(tr("its sheet is damaged (cell %1 names no shared string)").arg(cellName(row, column)), row);
        *text = sharedStrings.at(index);
    } else if (type == QLatin1String("b")) {
        *text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr")) {
        *text = unescaped(value);
    } else if (type == QLatin1String("e") || type == QLatin1String("d")) {
        *text = value;
    } else {
        *text = shownNumber(value);
    }
    return true;
}
