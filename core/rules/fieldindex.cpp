/*
 * Keeps ascending lists of the rows where rule keys may stand, held by field number, so that
 * applying a rule need not search the table. RuleExpansion builds it before the first pass, has a
 * rule's key followed before reading that key's rows, and then records the rewritten rows. Room
 * for growth is taken before a row is rebuilt.
 */
#include "core/rules/fieldindex.h"

#include <algorithm>

namespace {

// Generous for any real table, yet far from exhausting memory.
const qint64 minimumFieldLimit = 1000000;
const qint64 maximumFieldLimit = 200000000;
const qint64 growthFactor = 100;

// New keys are rare; a table that makes many of them is indexed whole.
const int maximumScans = 16;

} // namespace

void FieldIndex::build(const FieldTable &table, const QVector<int> &ruleRows, int fieldCount)
{
    clear();
    rowsOf.resize(fieldCount);
    followed.resize(fieldCount);
    for (const FieldRow &row : table)
        this->fieldCount += row.size();
    for (const int r : ruleRows)
        followed[table.at(r).at(1)] = true;
    fieldLimit = limitFor(this->fieldCount);
    addTable(table);
}

qint64 FieldIndex::limitFor(qint64 fields)
{
    // 5,000 fields give 500,000, raised to 1,000,000; 50,000 give 5,000,000; 3,000,000 give
    // 300,000,000, cut to 200,000,000.
    return qBound(minimumFieldLimit, fields * growthFactor, maximumFieldLimit);
}

void FieldIndex::clear()
{
    QVector<QVector<int>>().swap(rowsOf);
    QVector<bool>().swap(followed);
    everyValue = false;
    scans = 0;
    fieldCount = 0;
    fieldLimit = 0;
}

void FieldIndex::follow(int key, const FieldTable &table)
{
    if (followed.at(key))
        return;
    // The 17th new key ends the single scans. The lists are emptied first because addTable only
    // appends, which keeps them ascending only if they start empty.
    if (++scans > maximumScans) {
        std::fill(rowsOf.begin(), rowsOf.end(), QVector<int>());
        std::fill(followed.begin(), followed.end(), true);
        everyValue = true;
        addTable(table);
        return;
    }
    followed[key] = true;
    QVector<int> &rows = rowsOf[key];
    for (int r = 0; r < table.size(); ++r) {
        if (table.at(r).contains(key))
            rows.append(r);
    }
}

void FieldIndex::addTable(const FieldTable &table)
{
    for (int r = 0; r < table.size(); ++r) {
        for (const int field : table.at(r)) {
            if (!followed.at(field))
                continue;
            QVector<int> &rows = rowsOf[field];
            // Rows come in ascending order, so a repeat within one row can only match the last
            // entry.
            if (rows.isEmpty() || rows.constLast() != r)
                rows.append(r);
        }
    }
}

void FieldIndex::addRows(const FieldRow &fields, const std::vector<int> &rows)
{
    // Each list once, however often its field stands in fields.
    QVector<int> lists;
    for (const int field : fields) {
        if (followed.at(field))
            lists.append(field);
    }
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    for (const int field : qAsConst(lists)) {
        QVector<int> &list = rowsOf[field];
        // The union needs both inputs ascending and at most their summed length: {1,4} and {4,7}
        // fill three of four places, and the erase trims the rest.
        QVector<int> merged(list.size() + int(rows.size()));
        merged.erase(std::set_union(list.cbegin(), list.cend(), rows.cbegin(), rows.cend(), merged.begin()),
                     merged.end());
        list.swap(merged);
    }
}

void FieldIndex::renameRows(int key, int value, int ownRow, bool ownHoldsKey)
{
    QVector<int> moved;
    moved.swap(rowsOf[key]);
    if (ownHoldsKey)
        rowsOf[key] = QVector<int>{ ownRow };
    // Dropping the moved rows loses nothing: if value becomes a key later, follow finds them by
    // its scan.
    if (!followed.at(value))
        return;
    // The rule's own row was not rewritten, so the key's list can't vouch for value there.
    const auto own = std::lower_bound(moved.begin(), moved.end(), ownRow);
    if (own != moved.end() && *own == ownRow)
        moved.erase(own);
    QVector<int> &list = rowsOf[value];
    // Most often the value stood only where the key did, or in the rule's
    // own row: the key's list is then the value's, with no merging.
    const bool within = std::all_of(list.cbegin(), list.cend(), [&moved, ownRow](int row) {
        return row == ownRow || std::binary_search(moved.cbegin(), moved.cend(), row);
    });
    // With ownRow 2, list {2} and moved {5,9}, the result is {2,5,9}.
    if (within && list.size() <= 4) {
        if (list.contains(ownRow))
            moved.insert(std::lower_bound(moved.begin(), moved.end(), ownRow), ownRow);
        list.swap(moved);
        return;
    }
    QVector<int> merged(list.size() + moved.size());
    merged.erase(std::set_union(list.cbegin(), list.cend(), moved.cbegin(), moved.cend(), merged.begin()),
                 merged.end());
    list.swap(merged);
}

bool FieldIndex::grow(qint64 fields)
{
    // A refusal leaves the count as it was. A rule with an empty replacement passes a negative
    // number, which gives room back.
    if (fieldCount + fields > fieldLimit)
        return false;
    fieldCount += fields;
    return true;
}
