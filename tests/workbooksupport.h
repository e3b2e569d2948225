/*
 * Builds whole .ods and .xlsx packages in memory and returns their bytes. For an .ods, odsContent
 * wraps the row XML into a content part and odsOf zips such a part; xlsxOf does both steps for an
 * .xlsx. The XML handed in is pasted as it stands, neither checked nor escaped, so text inside it
 * has to be escaped by the caller.
 */
#ifndef WORKBOOKSUPPORT_H
#define WORKBOOKSUPPORT_H

#include "core/table/workbook/zipwriter.h"

#include <QByteArray>
#include <QString>

// Small workbooks made in memory, around the XML a case is about.

// An .ods whose first sheet holds rows, the XML of its table:table-row
// elements; further sheets may follow in more.
inline QByteArray odsContent(const QByteArray &rows, const QByteArray &more = QByteArray())
{
    // The first table is closed before more is pasted, so more has to consist of whole table:table
    // elements. Only the prefixes office, table and text are declared here; XML with another
    // prefix has to declare it itself.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
           "<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">"
            + rows + "</table:table>" + more + "</office:spreadsheet></office:body></office:document-content>";
}

inline QByteArray odsOf(const QByteArray &content,
                        const QByteArray &type = "application/vnd.oasis.opendocument.spreadsheet")
{
    ZipWriter zip;
    // An OpenDocument package has its mimetype entry first and uncompressed, so that the type can
    // be read at a fixed place near the start of the file. Keep both the order and Stored.
    zip.add(QStringLiteral("mimetype"), type, ZipWriter::Stored);
    zip.add(QStringLiteral("content.xml"), content);
    return zip.finish();
}

// An .xlsx of one sheet, "Sheet1", the XML of whose sheetData is rows,
// with shared strings (the XML of their si elements).
inline QByteArray xlsxOf(const QByteArray &rows, const QByteArray &strings = QByteArray())
{
    // The stem of the relationship types below, and in the workbook part also the namespace of
    // r:id.
    const QByteArray relations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    zip.add(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "relationships\"><Relationship Id=\"rId1\" Type=\"" + relations
                    + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // The sheet is found in steps: r:id "rId1" in the workbook leads to the rId1 here, whose
    // target is relative to xl/. The target of the strings starts with a slash and so counts from
    // the root of the package; the two forms lead to xl/worksheets/sheet1.xml and
    // xl/sharedStrings.xml.
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "relationships\"><Relationship Id=\"rId1\" Type=\"" + relations
                    + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\""
                    + relations + "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/></Relationships>");
    zip.add(QStringLiteral("xl/workbook.xml"),
            "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"" + relations + "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
            "</workbook>");
    // Written even when strings is empty, since the relations above name it. A cell of type "s"
    // refers to an si element by its position, counted from 0.
    zip.add(QStringLiteral("xl/sharedStrings.xml"),
            "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                    + strings + "</sst>");
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
            "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<sheetData>" + rows + "</sheetData></worksheet>");
    return zip.finish();
}

#endif // WORKBOOKSUPPORT_H
