#ifndef FIELDINDEX_H
#define FIELDINDEX_H

#include <QHash>
#include <QString>
#include <QVector>

// Where each field value stands in a table, so that a rule visits only the
// rows that hold its key instead of the whole table. Also keeps the count
// of fields against a limit, since rules can make a table grow without end.
class FieldIndex
{
public:
    using Row = QVector<QString>;

    void build(const QVector<Row> &table);
    void clear();

    // The rows that hold value, each once, in ascending order.
    QVector<int> rowsWith(const QString &value) const;
    // value now stands in the given rows only.
    void setRows(const QString &value, const QVector<int> &rows);
    // fields were added to row.
    void addFields(int row, const Row &fields);

    // Takes room for more fields; false when that would pass the limit.
    bool grow(qint64 fields);
    qint64 limit() const { return fieldLimit; }

private:
    QHash<QString, QVector<int>> rowsOf;
    qint64 fieldCount = 0;
    qint64 fieldLimit = 0;
};

#endif // FIELDINDEX_H
