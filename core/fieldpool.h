#ifndef FIELDPOOL_H
#define FIELDPOOL_H

#include <QString>
#include <QStringView>
#include <QVector>

// One shared string per distinct field text, so that equal fields share
// their data. Kept in one open-addressed array rather than a QSet: a large
// table looks up millions of fields, and each lookup then costs about one
// cache miss instead of a walk through separately allocated nodes.
class FieldPool
{
public:
    // The pooled string equal to text, pooled now if it is new.
    QString shared(QStringView text);

private:
    struct Cell
    {
        uint hash = 0;
        QString text; // null while the cell is free
    };
    int home(uint hash) const;
    void grow();

    QVector<Cell> cells;
    int used = 0;
    int shift = 32; // 32 - log2 of the number of cells
};

#endif // FIELDPOOL_H
