#ifndef WORKBOOKREADER_H
#define WORKBOOKREADER_H

#include "core/table/workbook/sheetcells.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

// Reads one sheet of a workbook file (.ods, .fods, .xlsx, .xlsm), told
// apart by its content, into rows of cells as the spreadsheet shows them.
//
//     WorkbookReader reader;
//     reader.setSheet("Staff");                        // else the first
//     if (!reader.read(bytes, [](int row, const SheetRow &cells) { ...; return true; }))
//         ... reader.problem().text
class WorkbookReader
{
    Q_DECLARE_TR_FUNCTIONS(WorkbookReader)

public:
    enum Kind {
        NoWorkbook,
        ZipPackage,     // .ods, .xlsx and anything else zipped
        FlatDocument,   // .fods: an OpenDocument in one XML file
        OfficeCompound, // .xls, or a password-protected .xlsx
    };
    // What the first bytes of a file (headSize of them, or all of a smaller
    // one) say it is.
    static constexpr int headSize = 8;
    static Kind kindOf(const QByteArray &head);
    // The names of the sheets of the workbook file, in its order; none
    // when it can't be read.
    static QStringList sheetNames(const QByteArray &file);

    void setSheet(const QString &name) { wantedSheet = name; }
    // How many bytes the parts read may unpack to in all.
    void setUnpackLimit(qint64 bytes) { unpackLimit = bytes; }

    // False when the file can't be read (problem() says why) or the sink
    // stopped the reading (problem() is then empty).
    bool read(const QByteArray &file, const RowSink &sink);

    // Why the file can't be read, as the end of a sentence ("it is
    // encrypted; ..."), and the row concerned (from 0; -1 for none).
    SheetProblem problem() const { return trouble; }

private:
    bool readZip(const QByteArray &file, const RowSink &sink);
    bool noSheet(const QStringList &names);
    bool fail(const QString &text, int row = -1);

    QString wantedSheet;
    QStringList sheetsFound; // when the wanted sheet is not among them
    qint64 unpackLimit = qint64(1) << 30;
    SheetProblem trouble;
};

#endif // WORKBOOKREADER_H
