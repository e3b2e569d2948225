/*
 * Builds small random tables for tests, row by row, from short fixed word lists. Each of the three
 * functions starts its own generator from the seed, so a table depends on nothing else. Adding,
 * dropping or reordering a draw changes the tables that known seeds give.
 */
#include "tablegenerator.h"

#include <QRandomGenerator>

TextTable generateTable(quint32 seed)
{
    QRandomGenerator random(seed);
    static const QStringList words = { "a", "b", "c", "d", "e", "f", "R", "A", "C", "B", "X" };
    // Repeats are weights: of nine draws, three are R and three A on average, and one each C, B
    // and X.
    static const QStringList kinds = { "R", "R", "R", "A", "A", "A", "C", "B", "X" };

    TextTable table;
    const int rows = 1 + random.bounded(12);
    for (int r = 0; r < rows; ++r) {
        QVector<QString> row{ kinds.at(random.bounded(kinds.size())) };
        const int fields = random.bounded(5);
        for (int f = 0; f < fields; ++f)
            row.append(words.at(random.bounded(words.size())));
        // A lone B is given two empty fields, the form in which the test helpers write a blank row
        // ("B||").
        if (row.size() == 1 && row.first() == QLatin1String("B"))
            row = { QStringLiteral("B"), QString(), QString() };
        table.append(row);
    }
    return table;
}

TextTable generateRuleTable(quint32 seed)
{
    QRandomGenerator random(seed);
    static const QStringList keys = { "k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7" };
    static const QStringList words = { "ann", "bob", "k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7" };

    TextTable table;
    const int rows = 1 + random.bounded(14);
    for (int r = 0; r < rows; ++r) {
        const int kind = random.bounded(6);
        QVector<QString> row;
        // Half of the rows are rules. Rows 6 and 13 draw their key from k0 and k1 alone, which
        // makes a repeated key likelier there; the other rows draw from all eight.
        if (kind < 3) {
            // Each key once, but for the odd duplicate.
            const QString &key = keys.at(random.bounded(keys.size()) % (r % 7 == 6 ? 2 : keys.size()));
            row = { QStringLiteral("R"), key };
        } else {
            row = { kind == 5 ? QStringLiteral("C") : QStringLiteral("A"), QStringLiteral("n%1").arg(r) };
        }
        // With no field drawn, a rule consists of its key alone.
        const int fields = random.bounded(4);
        for (int f = 0; f < fields; ++f)
            row.append(words.at(random.bounded(words.size())));
        table.append(row);
    }
    return table;
}

TextTable generateRenameTable(quint32 seed)
{
    QRandomGenerator random(seed);
    static const QStringList words = { "k", "m0", "m1", "m2", "m3", "ann", "A", "X" };

    TextTable table;
    const int rows = 1 + random.bounded(14);
    for (int r = 0; r < rows; ++r) {
        QVector<QString> row;
        // Of seven values, 0 to 3 make a rule, 4 and 5 an A row, and 6 a row whose kind is any of
        // the words, so that a rule's key can match a row's kind.
        const int kind = random.bounded(7);
        if (kind < 4)
            row = { QStringLiteral("R") };
        else
            row = { kind == 6 ? words.at(random.bounded(words.size())) : QStringLiteral("A"), QStringLiteral("n%1").arg(r) };
        // A rule gets exactly a key and a value, both from the same words, so R,m0,m0 can come up.
        const int fields = kind < 4 ? 2 : random.bounded(4);
        for (int f = 0; f < fields; ++f)
            row.append(words.at(random.bounded(words.size())));
        table.append(row);
    }
    return table;
}
