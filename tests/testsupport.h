#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtTest>

#include "core/table/table.h"

// "A|list|ann\nB||" is the table of the rows A,list,ann and B,"","".
inline TextTable tableOf(const QString &text)
{
    TextTable table;
    if (text.isEmpty())
        return table;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QVector<QString> row;
        if (!line.isEmpty()) {
            for (const QString &field : line.split(QLatin1Char('|')))
                row.append(field);
        }
        table.append(row);
    }
    return table;
}

inline QString textOf(const TextTable &table)
{
    QStringList lines;
    for (const QVector<QString> &row : table)
        lines.append(QStringList(row.toList()).join(QLatin1Char('|')));
    return lines.join(QLatin1Char('\n'));
}

// The CSV lines that read back as these rows; fields must be non-empty
// and hold no comma, quote or leading "#", and the blank row is an empty line.
inline QByteArray csvOf(const TextTable &table)
{
    const QVector<QString> blankRow{ QStringLiteral("B"), QString(), QString() };
    QByteArray csv;
    for (const QVector<QString> &row : table) {
        if (row != blankRow)
            csv += QStringList(row.toList()).join(QLatin1Char(',')).toUtf8();
        csv += '\n';
    }
    return csv;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stage's table, its fields numbered as the reader numbers them:
// numbered(tableOf("A|list|ann")).
inline Table numbered(const TextTable &text)
{
    Table table;
    table.clear();
    for (const QVector<QString> &row : text) {
        FieldRow fields;
        for (const QString &field : row)
            fields.append(table.pool.intern(field.toUtf8()));
        table.rows.append(fields);
    }
    return table;
}

// "A|list|ann" for a stage's table as tableOf reads it.
inline QString textOf(const Table &table)
{
    TextTable text;
    for (const FieldRow &row : table.rows) {
        QVector<QString> fields;
        for (const int field : row)
            fields.append(table.pool.string(field));
        text.append(fields);
    }
    return textOf(text);
}

#endif // TESTSUPPORT_H
