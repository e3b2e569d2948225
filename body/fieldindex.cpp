#include "body/fieldindex.h"

#include <algorithm>

namespace {

// Generous for any real table, yet far from exhausting memory.
const qint64 minimumFieldLimit = 1000000;
const qint64 maximumFieldLimit = 200000000;
const qint64 growthFactor = 100;

} // namespace

void FieldIndex::build(const QVector<Row> &table)
{
    clear();
    for (int r = 0; r < table.size(); ++r) {
        addFields(r, table.at(r));
        fieldCount += table.at(r).size();
    }
    fieldLimit = qBound(minimumFieldLimit, fieldCount * growthFactor, maximumFieldLimit);
}

void FieldIndex::clear()
{
    rowsOf.clear();
    fieldCount = 0;
    fieldLimit = 0;
}

QVector<int> FieldIndex::rowsWith(const QString &value) const
{
    // A row is listed once per field added to it, so it may stand twice.
    QVector<int> rows = rowsOf.value(value);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void FieldIndex::setRows(const QString &value, const QVector<int> &rows)
{
    rowsOf.insert(value, rows);
}

void FieldIndex::addFields(int row, const Row &fields)
{
    for (const QString &field : fields) {
        QVector<int> &rows = rowsOf[field];
        if (rows.isEmpty() || rows.constLast() != row)
            rows.append(row);
    }
}

bool FieldIndex::grow(qint64 fields)
{
    if (fieldCount + fields > fieldLimit)
        return false;
    fieldCount += fields;
    return true;
}
