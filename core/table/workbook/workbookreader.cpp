/*
 * Tells the container of a workbook by its first bytes, then has the ODS or XLSX reader pass the
 * rows of the wanted sheet to the sink. read() deals with flat documents itself and leaves
 * packages to readZip(). Both return true, or false with trouble filled, or false with trouble
 * empty when the sink stopped. Rows reach the sink before the whole file is checked, so a caller
 * has to discard them when read() returns false.
 */
#include "core/table/workbook/workbookreader.h"
#include "core/table/workbook/odsreader.h"
#include "core/table/workbook/xlsxreader.h"
#include "core/table/workbook/ziparchive.h"
#include "core/table/workbook/zippart.h"

#include <QLocale>

WorkbookReader::Kind WorkbookReader::kindOf(const QByteArray &head)
{
    if (head.startsWith("PK\x03\x04"))
        return ZipPackage;
    // The longest signatures, this one and "<office:", take 8 bytes, which is what headSize holds.
    if (head.startsWith("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"))
        return OfficeCompound;
    // No table starts like an XML file.
    const QByteArray text = head.startsWith("\xef\xbb\xbf") ? head.mid(3) : head;
    if (text.startsWith("<?xml") || text.startsWith("<office:"))
        return FlatDocument;
    return NoWorkbook;
}

bool WorkbookReader::fail(const QString &text, int row)
{
    trouble.text = text;
    trouble.row = row;
    return false;
}

// The names come out of a search that fails: noSheet() stores them in sheetsFound, and a failure
// before that leaves the list empty.
QStringList WorkbookReader::sheetNames(const QByteArray &file)
{
    // No sheet has a name of a NUL alone, so all of them are looked at,
    // and none of their rows is kept.
    WorkbookReader reader;
    reader.setSheet(QString(QChar(0)));
    reader.read(file, [](int, const SheetRow &) { return false; });
    return reader.sheetsFound;
}

bool WorkbookReader::noSheet(const QStringList &names)
{
    sheetsFound = names;
    if (names.isEmpty())
        return fail(tr("it holds no sheet"));
    QStringList quoted;
    for (const QString &name : names)
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    return fail(tr("it has no sheet \"%1\"; its sheets are %2").arg(wantedSheet, quoted.join(QLatin1String(", "))));
}

bool WorkbookReader::read(const QByteArray &file, const RowSink &sink)
{
    trouble = SheetProblem();
    switch (kindOf(file.left(headSize))) {
    case NoWorkbook:
        return fail(tr("it is no workbook (.ods, .fods, .xlsx)"));
    case OfficeCompound:
        return fail(tr("it is a password-protected workbook or one in the old .xls format; save it as .xlsx or .ods "
                       "without a password"));
    case ZipPackage:
        return readZip(file, sink);
    case FlatDocument:
        break;
    }
    // A flat document is not packed, so its own size is what counts against the limit.
    if (file.size() > unpackLimit)
        return fail(tr("it is larger than %1, the limit for a table")
                            .arg(QLocale::c().formattedDataSize(unpackLimit, 0)));
    OdsReader ods;
    if (ods.read(file, wantedSheet, sink))
        return true;
    if (!ods.sheetFound() && ods.problem().text.isEmpty())
        return noSheet(ods.sheetNames());
    trouble = ods.problem();
    return false;
}

bool WorkbookReader::readZip(const QByteArray &file, const RowSink &sink)
{
    ZipArchive zip;
    if (!zip.open(file))
        return fail(tr("it is damaged: %1").arg(zip.errorString()));
    zip.setUnpackLimit(unpackLimit);

    bool read = false;
    bool found = false;
    QStringList names;
    SheetProblem problem;
    if (zip.contains(QStringLiteral("content.xml"))) {
        QByteArray part;
        // The start of the type is enough, so one with more after it, such as a template's,
        // passes. A package without this part is not refused either.
        if (zip.contains(QStringLiteral("mimetype")) && zip.read(QStringLiteral("mimetype"), &part)
            && !part.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
            return fail(tr("it is an OpenDocument file but no spreadsheet"));
        // An encrypted document lists how in its manifest.
        if (zip.contains(QStringLiteral("META-INF/manifest.xml"))
            && zip.read(QStringLiteral("META-INF/manifest.xml"), &part) && part.contains("encryption-data"))
            return fail(tr("it is encrypted; save it without a password"));
        OdsReader ods;
        if (const std::unique_ptr<ZipPart> content = zip.open(QStringLiteral("content.xml"))) {
            // A false without a problem text, as when the sink stopped, skips checkEnd() below.
            const bool parsed = ods.read(content.get(), wantedSheet, sink);
            // All of the part is checked, also what follows the sheet read,
            // and after an error: its XML may fail before its checksum does.
            read = (parsed || !ods.problem().text.isEmpty()) ? content->checkEnd() && parsed : false;
            found = ods.sheetFound();
            names = ods.sheetNames();
            problem = ods.problem();
        }
    } else if (zip.contains(QStringLiteral("[Content_Types].xml"))) {
        XlsxReader xlsx;
        read = xlsx.read(zip, wantedSheet, sink);
        found = xlsx.sheetFound();
        names = xlsx.sheetNames();
        problem = xlsx.problem();
    } else {
        return fail(tr("it is a zip archive but holds no workbook (.ods, .xlsx)"));
    }
    // The archive's problem is looked at before read and problem: a damaged or cut-off part may
    // parse well or give a mere XML error, and the cause is the better message. Missing goes on,
    // so that the reader's own text can be used.
    switch (zip.problem()) {
    case ZipArchive::None:
    case ZipArchive::Missing:
        break;
    case ZipArchive::TooLarge:
        return fail(tr("it unpacks to more than %1, the limit for a table")
                            .arg(QLocale::c().formattedDataSize(unpackLimit, 0)));
    case ZipArchive::Encrypted:
        return fail(tr("it is encrypted; save it without a password"));
    case ZipArchive::Damaged:
        return fail(tr("it is damaged: %1").arg(zip.errorString()));
    }
    if (read)
        return true;
    if (!problem.text.isEmpty()) {
        trouble = problem;
        if (zip.problem() == ZipArchive::Missing)
            trouble.text = tr("it is damaged: %1").arg(trouble.text);
        return false;
    }
    if (!found)
        return noSheet(names);
    // trouble stays empty here, which tells callers that the sink stopped the reading.
    return false;
}
