#ifndef WINDOWSUPPORT_H
#define WINDOWSUPPORT_H

#include "testsupport.h"

#include <QGridLayout>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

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

#endif // WINDOWSUPPORT_H
