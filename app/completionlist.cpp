#include "app/completionlist.h"
#include "app/optionstore.h"

#include "core/table/workbook/workbookreader.h"
#include "core/textencoding.h"

#include <QFile>
#include <QStringList>

namespace {

// A completion must answer at once; a workbook larger than a table may
// be is no workbook to list.
const qint64 largestWorkbook = qint64(1) << 30;

QByteArray lines(const QStringList &names)
{
    QByteArray text;
    for (const QString &name : names) {
        // A name with a line break would read as two.
        if (!name.contains(QLatin1Char('\n')))
            text += name.toLocal8Bit() + '\n';
    }
    return text;
}

} // namespace

QByteArray completionList(const OptionStore &store)
{
    if (store.contains(QStringLiteral("--list-encodings")))
        return lines(TextEncoding::knownNames());
    QFile file(store.value(QStringLiteral("--list-sheets"), QString()));
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestWorkbook)
        return QByteArray();
    return lines(WorkbookReader::sheetNames(file.readAll()));
}
