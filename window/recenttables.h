#ifndef RECENTTABLES_H
#define RECENTTABLES_H

#include <QStringList>

// The tables loaded last, newest first, as the settings remember them
// across runs; files that are gone are left out.
namespace RecentTables {

QStringList list();
void add(const QString &path);

} // namespace RecentTables

#endif // RECENTTABLES_H
