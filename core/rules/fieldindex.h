#ifndef FIELDINDEX_H
#define FIELDINDEX_H

#include "core/table/table.h"

#include <QVector>

#include <vector>

// Where the rule keys stand in a table, so that a rule visits only the rows
// that hold its key instead of the whole table. Each list of rows is kept
// in ascending order, without repeats; a list may name a row that no
// longer holds its value, which costs a look and nothing else. Only keys are followed: a
// value that becomes a key later is looked up by one scan of the table, or,
// once that has happened often, every value is followed from then on.
// Also keeps the count of fields against a limit, since rules can make a
// table grow without end.
class FieldIndex
{
public:
    // Follows the keys, the second fields of the rule rows given, in a
    // table whose fields are numbers below fieldCount.
    void build(const FieldTable &table, const QVector<int> &ruleRows, int fieldCount);
    void clear();

    // Makes sure that key is followed, scanning table if it is new.
    void follow(int key, const FieldTable &table);
    // The rows that hold a followed key, each once, in ascending order.
    // Valid until the next call that changes the index.
    const QVector<int> &rowsWith(int key) const { return rowsOf.at(key); }
    // key now stands in the given rows only.
    void setRows(int key, const QVector<int> &rows) { rowsOf[key] = rows; }
    // The given rows (ascending) now hold fields too.
    void addRows(const FieldRow &fields, const std::vector<int> &rows);
    // Every row that held key but ownRow now holds value instead, and key
    // stands in ownRow only, if anywhere.
    void renameRows(int key, int value, int ownRow, bool ownHoldsKey);

    // How many fields a table that started with fields may grow to.
    static qint64 limitFor(qint64 fields);

    // Takes room for more fields; false when that would pass the limit.
    bool grow(qint64 fields);
    qint64 limit() const { return fieldLimit; }

private:
    void addTable(const FieldTable &table);

    QVector<QVector<int>> rowsOf; // by field
    QVector<bool> followed;       // by field
    bool everyValue = false;
    int scans = 0;
    qint64 fieldCount = 0;
    qint64 fieldLimit = 0;
};

#endif // FIELDINDEX_H
