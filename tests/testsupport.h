#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QFile>
#include <QGridLayout>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QTextBlock>
#include <QVector>
#include <QtTest>

using Table = QVector<QVector<QString>>;

// "A|list|ann\nB||" is the table of the rows A,list,ann and B,"","".
inline Table tableOf(const QString &text)
{
    Table table;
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

inline QString textOf(const Table &table)
{
    QStringList lines;
    for (const QVector<QString> &row : table)
        lines.append(QStringList(row.toList()).join(QLatin1Char('|')));
    return lines.join(QLatin1Char('\n'));
}

// The CSV lines that read back as these rows; fields must be non-empty
// and hold no comma, quote or leading "#", and the blank row is an empty line.
inline QByteArray csvOf(const Table &table)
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

// A log line is its stamp and then the message.
const QString stampPattern = QStringLiteral("\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: ");

// Each block of a log display as "colour name|text", stamps masked, so
// that two displays logged at different times compare equal.
inline QStringList shownBlocks(const QTextDocument *document)
{
    QStringList blocks;
    const QRegularExpression stamp(QLatin1Char('^') + stampPattern);
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        text.replace(stamp, QStringLiteral("<stamp>"));
        const QTextBlock::iterator first = b.begin();
        const QString colour = first.atEnd() ? QStringLiteral("-")
                                             : first.fragment().charFormat().foreground().color().name();
        blocks.append(colour + QLatin1Char('|') + text);
    }
    return blocks;
}

// A form's widget tree as a test table: each row names a widget, its class,
// its parent and its cell in a grid layout.
inline void addWidgetPlaceColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("layoutName");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
}

// Checks the current row of such a table against the widgets under root.
inline void verifyWidgetPlace(const QWidget &root)
{
    QFETCH(QString, name);
    QFETCH(QString, layoutName);
    const QWidget *widget = root.findChild<QWidget *>(name);
    QVERIFY(widget);
    QTEST(QString::fromLatin1(widget->metaObject()->className()), "className");
    QTEST(widget->parent()->objectName(), "parentName");

    const QGridLayout *layout = root.findChild<QGridLayout *>(layoutName);
    QVERIFY(layout);
    const int index = layout->indexOf(const_cast<QWidget *>(widget));
    QVERIFY(index >= 0);
    int row, column, rowSpan, columnSpan;
    layout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    QTEST(row, "row");
    QTEST(column, "column");
    QCOMPARE(rowSpan, 1);
    QCOMPARE(columnSpan, 1);
}

#endif // TESTSUPPORT_H
