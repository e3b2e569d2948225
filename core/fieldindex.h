#ifndef FIELDINDEX_H
#define FIELDINDEX_H

#include <QHash>
#include <QString>
#include <QVector>

// Where the rule keys stand in a table, so that a rule visits only the rows
// that hold its key instead of the whole table. Only keys are followed: a
// value that becomes a key later is looked up by one scan of the table, or,
// once that has happened often, every value is followed from then on.
// Also keeps the count of fields against a limit, since rules can make a
// table grow without end.
class FieldIndex
{
public:
    using Row = QVector<QString>;
    using Table = QVector<Row>;

    // A rule row: "R", its key, then its replacement (which may be empty).
    static bool isRuleRow(const Row &row);

    // Follows the key of every rule row of table.
    void build(const Table &table);
    void clear();

    // Makes sure that key is followed, scanning table if it is new.
    void follow(const QString &key, const Table &table);
    // The rows that hold a followed key, each once, in ascending order.
    QVector<int> rowsWith(const QString &key) const;
    // key now stands in the given rows only.
    void setRows(const QString &key, const QVector<int> &rows);

    // The lists that a row gaining fields must join: rowsGaining(fields)
    // once, then addTo(row) for each row. Valid until the next call that
    // changes the index.
    class Gain
    {
    public:
        void addTo(int row);

    private:
        friend class FieldIndex;
        QVector<QVector<int> *> lists;
    };
    Gain rowsGaining(const Row &fields);

    // How many fields a table that started with fields may grow to.
    static qint64 limitFor(qint64 fields);

    // Takes room for more fields; false when that would pass the limit.
    bool grow(qint64 fields);
    qint64 limit() const { return fieldLimit; }

private:
    // The list of rows for value, or null when value is not followed.
    QVector<int> *rowsOfValue(const QString &value);
    void addRows(const Table &table);

    QHash<QString, QVector<int>> rowsOf;
    bool everyValue = false;
    int scans = 0;
    qint64 fieldCount = 0;
    qint64 fieldLimit = 0;
};

#endif // FIELDINDEX_H
