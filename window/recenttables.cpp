/*
 * Keeps a list of file paths in QSettings, newest first and without repeats, cut to six on each
 * add.
 */
#include "window/recenttables.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString recentKey = QStringLiteral("tables/recent");
const int kept = 6;

} // namespace

QStringList RecentTables::list()
{
    QStringList tables;
    for (const QString &path : QSettings().value(recentKey).toStringList()) {
        if (QFileInfo(path).isFile())
            tables.append(path);
    }
    return tables;
}

void RecentTables::add(const QString &path)
{
    // list() leaves out paths that are no longer files, so storing the result forgets them for
    // good.
    QStringList tables = list();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    tables.removeAll(absolute);
    tables.prepend(absolute);
    QSettings().setValue(recentKey, QStringList(tables.mid(0, kept)));
}
