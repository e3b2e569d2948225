#include "tablegenerator.h"

#include <QRandomGenerator>

Table generateTable(quint32 seed)
{
    QRandomGenerator random(seed);
    static const QStringList words = { "a", "b", "c", "d", "e", "f", "R", "A", "C", "B", "X" };
    static const QStringList kinds = { "R", "R", "R", "A", "A", "A", "C", "B", "X" };

    Table table;
    const int rows = 1 + random.bounded(12);
    for (int r = 0; r < rows; ++r) {
        QVector<QString> row{ kinds.at(random.bounded(kinds.size())) };
        const int fields = random.bounded(5);
        for (int f = 0; f < fields; ++f)
            row.append(words.at(random.bounded(words.size())));
        if (row.size() == 1 && row.first() == QLatin1String("B"))
            row = { QStringLiteral("B"), QString(), QString() };
        table.append(row);
    }
    return table;
}
