/*
 * Keeps one copy of each distinct non-empty text in a hash table with linear probing, so equal
 * fields come back as strings sharing their data.
 */
#include "body/fieldpool.h"

#include <QHash>

QString FieldPool::shared(QStringView text)
{
    // A null string cannot be told from a free cell; empty ones are cheap.
    if (text.isEmpty())
        return text.toString();
    // Keeping at least half the cells free guarantees that the probe below ends. With 1024 cells,
    // the 513th text makes 1026 > 1024 and doubles the table.
    if ((used + 1) * 2 > cells.size())
        grow();
    const uint hash = qHash(text, qGlobalQHashSeed());
    const int mask = cells.size() - 1;
    for (int i = int(hash) & mask;; i = (i + 1) & mask) {
        Cell &cell = cells[i];
        if (cell.text.isNull()) {
            cell.hash = hash;
            cell.text = text.toString();
            ++used;
            return cell.text;
        }
        if (cell.hash == hash && QStringView(cell.text) == text)
            return cell.text;
    }
}

void FieldPool::grow()
{
    // Sizes stay powers of two, which the masks rely on.
    QVector<Cell> old(qMax(1024, cells.size() * 2));
    old.swap(cells);
    const int mask = cells.size() - 1;
    for (Cell &cell : old) {
        if (cell.text.isNull())
            continue;
        int i = int(cell.hash) & mask;
        while (!cells.at(i).text.isNull())
            i = (i + 1) & mask;
        cells[i] = std::move(cell);
    }
}
