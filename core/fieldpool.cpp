#include "core/fieldpool.h"

#include <QHash>

QString FieldPool::shared(QStringView text)
{
    // A null string cannot be told from a free cell; empty ones are cheap.
    if (text.isEmpty())
        return text.toString();
    if ((used + 1) * 2 > cells.size())
        grow();
    const uint hash = qHash(text, qGlobalQHashSeed());
    const int mask = cells.size() - 1;
    for (int i = home(hash);; i = (i + 1) & mask) {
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

// Fields such as "alias-0001", "alias-0002"... can hash to neighbouring
// values; spreading them over the whole table keeps the probe runs short.
int FieldPool::home(uint hash) const
{
    return int((hash * 2654435769u) >> shift);
}

void FieldPool::grow()
{
    QVector<Cell> old(cells.isEmpty() ? 1 << 10 : cells.size() * 2);
    old.swap(cells);
    shift = 32;
    for (int size = cells.size(); size > 1; size /= 2)
        --shift;
    const int mask = cells.size() - 1;
    for (Cell &cell : old) {
        if (cell.text.isNull())
            continue;
        int i = home(cell.hash);
        while (!cells.at(i).text.isNull())
            i = (i + 1) & mask;
        cells[i] = std::move(cell);
    }
}
