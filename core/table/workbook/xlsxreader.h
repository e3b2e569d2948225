#ifndef XLSXREADER_H
#define XLSXREADER_H

#include "core/table/workbook/sheetcells.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <QVector>

class QXmlStreamReader;
class ZipArchive;

// Reads one sheet of an Office Open XML workbook (.xlsx, .xlsm): finds the
// workbook and its sheets through the package's relationships, and shows
// each cell as the spreadsheet does: shared and inline text, numbers in a
// general format, a formula by the result the file stores with it.
class XlsxReader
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

private:
    struct Relation
    {
        QString type;
        QString target; // the part's name in the archive
    };
    bool readPart(ZipArchive &zip, const QString &name, QByteArray *content);
    bool readRelations(ZipArchive &zip, const QString &part, QHash<QString, Relation> *relations);
    bool readSharedStrings(ZipArchive &zip, const QString &part);
    bool readSheet(ZipArchive &zip, const RowSink &sink);
    bool readRow(QXmlStreamReader &xml, int row, const RowSink &sink);
    bool cellText(QXmlStreamReader &xml, const QString &type, int row, int column, QString *text);
    bool damaged(const QXmlStreamReader &xml, const QString &part, int row = -1);
    bool fail(const QString &text, int row = -1);

    QStringList names;
    bool found = false;
    QVector<QString> sharedStrings;
    QString sheetPart;
    SheetRow cells;
    SheetProblem trouble;
};

#endif // XLSXREADER_H
