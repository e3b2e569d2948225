/*
 * Maps each followed value to the list of rows it stands in, and counts the table's fields against
 * a limit. The lists are filled when the index is built or a new key is scanned for, and the
 * caller reports its later edits so that they stay in step. Between edits a list may be out of
 * order or hold a row twice; that is put right when a key's rows are read.
 */
#include "core/fieldindex.h"

#include <algorithm>

namespace {

// Generous for any real table, yet far from exhausting memory.
const qint64 minimumFieldLimit = 1000000;
const qint64 maximumFieldLimit = 200000000;
const qint64 growthFactor = 100;

// New keys are rare; a table that makes many of them is indexed whole.
const int maximumScans = 16;

const QString ruleKind = QStringLiteral("R");

} // namespace

bool FieldIndex::isRuleRow(const Row &row)
{
    return row.size() >= 2 && row.at(0) == ruleKind;
}

void FieldIndex::build(const Table &table)
{
    clear();
    // Keys are entered with empty lists before any row is listed, so a row that stands above the
    // rule using its key is found too.
    for (const Row &row : table) {
        fieldCount += row.size();
        if (isRuleRow(row))
            rowsOf.insert(row.at(1), QVector<int>());
    }
    fieldLimit = limitFor(fieldCount);
    addRows(table);
}

qint64 FieldIndex::limitFor(qint64 fields)
{
    // 5,000 fields give 500,000, raised to 1,000,000; 50,000 give 5,000,000; 3,000,000 would give
    // 300,000,000 and are held to 200,000,000.
    return qBound(minimumFieldLimit, fields * growthFactor, maximumFieldLimit);
}

void FieldIndex::clear()
{
    rowsOf.clear();
    everyValue = false;
    scans = 0;
    fieldCount = 0;
    fieldLimit = 0;
}

void FieldIndex::follow(const QString &key, const Table &table)
{
    if (everyValue || rowsOf.contains(key))
        return;
    // The 17th new key drops the lists and refills them for every value; after that the test above
    // returns at once.
    if (++scans > maximumScans) {
        rowsOf.clear();
        everyValue = true;
        addRows(table);
        return;
    }
    QVector<int> &rows = rowsOf[key];
    for (int r = 0; r < table.size(); ++r) {
        if (table.at(r).contains(key))
            rows.append(r);
    }
}

QVector<int> *FieldIndex::rowsOfValue(const QString &value)
{
    if (everyValue)
        return &rowsOf[value];
    const auto it = rowsOf.find(value);
    return it == rowsOf.end() ? nullptr : &*it;
}

void FieldIndex::addRows(const Table &table)
{
    for (int r = 0; r < table.size(); ++r) {
        for (const QString &field : table.at(r)) {
            QVector<int> *rows = rowsOfValue(field);
            // Rows come in ascending order, so a look at the last entry is enough to list a row
            // once when it holds the value twice.
            if (rows && (rows->isEmpty() || rows->constLast() != r))
                rows->append(r);
        }
    }
}

QVector<int> FieldIndex::rowsWith(const QString &key) const
{
    // A row is listed once per time it gained the key, so it may stand twice.
    QVector<int> rows = rowsOf.value(key);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void FieldIndex::setRows(const QString &key, const QVector<int> &rows)
{
    rowsOf.insert(key, rows);
}

FieldIndex::Gain FieldIndex::rowsGaining(const Row &fields)
{
    Gain gain;
    for (const QString &field : fields) {
        QVector<int> *rows = rowsOfValue(field);
        if (rows && !gain.lists.contains(rows))
            gain.lists.append(rows);
    }
    return gain;
}

void FieldIndex::Gain::addTo(int row)
{
    for (QVector<int> *rows : qAsConst(lists)) {
        if (rows->isEmpty() || rows->constLast() != row)
            rows->append(row);
    }
}

bool FieldIndex::grow(qint64 fields)
{
    // A refused request leaves the count as it was.
    if (fieldCount + fields > fieldLimit)
        return false;
    fieldCount += fields;
    return true;
}
