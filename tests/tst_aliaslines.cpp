#include "core/aliases/aliaslines.h"
#include "core/conversion.h"
#include "testsupport.h"

#include <QtTest>

class TestAliasLines : public QObject
{
    Q_OBJECT

private slots:
    void linesAlone_data();
    void linesAlone();
    void lines_data();
    void lines();

private:
    bool load(Conversion &conversion, const QByteArray &csv);
    QTemporaryDir dir;
};

bool TestAliasLines::load(Conversion &conversion, const QByteArray &csv)
{
    const QString path = dir.filePath(QStringLiteral("lines.csv"));
    return writeFile(path, csv) && conversion.load(path);
}

void TestAliasLines::lines_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("members") << QByteArray("A,list,ann,bob\n") << QStringList{ "list:\tann, bob" };
    QTest::newRow("one member") << QByteArray("A,list,ann\n") << QStringList{ "list:\tann" };
    QTest::newRow("comment") << QByteArray("C,Staff,lists\n") << QStringList{ "# Staff lists " };
    QTest::newRow("lone C") << QByteArray("C\n") << QStringList{ "# " };
    QTest::newRow("run of blanks across a rule")
            << QByteArray("\n\nR,x,y\n\n") << QStringList{ "" };
    QTest::newRow("blank, alias, blank")
            << QByteArray("\nA,n,m\n\n") << QStringList{ "", "n:\tm", "" };
    QTest::newRow("lone B acts as an empty line")
            << QByteArray("B\nA,n,m\nB,extra\n,,\n") << QStringList{ "", "n:\tm", "" };
    QTest::newRow("other kinds give nothing and keep the flag")
            << QByteArray("\nR,x,y\nR\n\nA,n,m\n") << QStringList{ "", "n:\tm" };
    QTest::newRow("names quoted where the mail system needs it")
            << QByteArray("A,Mixed Case,a\nA,colon:name,b\nA,back\\slash,c\nA,x.y-z_1+2,d\n")
            << QStringList{ "\"Mixed Case\":\ta", "\"colon:name\":\tb", "\"back\\\\slash\":\tc", "x.y-z_1+2:\td" };
    QTest::newRow("rule rows give nothing") << QByteArray("R,k,v\n") << QStringList();
    QTest::newRow("expanded members")
            << QByteArray("R,team,ann,bob\nA,all,team,carl\n") << QStringList{ "all:\tann, bob, carl" };
}

void TestAliasLines::lines()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, lines);
    Conversion conversion;
    QVERIFY(load(conversion, csv));
    QCOMPARE(conversion.lines(), lines);

    // Every line is reported, in order, after all were built.
    const Messages messages = conversion.takeMessages();
    QStringList reported;
    for (const Message &message : qAsConst(messages)) {
        QCOMPARE(message.kind, Message::Line);
        reported.append(message.text);
    }
    QCOMPARE(reported, lines);
}

// The lines on their own, from an expanded table built here, with the
// members' written forms: the lines, and the lines of the warnings.
void TestAliasLines::linesAlone_data()
{
    QTest::addColumn<TextTable>("table");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QVector<int>>("warned");

    QTest::newRow("alias, comment, blanks") << tableOf("B||\nA|n|m\nC|x|y\nB||\nB||")
                                            << QStringList{ "", "n:\tm", "# x y ", "" } << QVector<int>();
    QTest::newRow("command quoted") << TextTable{ { "A", "v", "|/usr/bin/vacation -a ann", "bob" } }
                                    << QStringList{ "v:\t\"|/usr/bin/vacation -a ann\", bob" } << QVector<int>();
    QTest::newRow("no members, unknown kind, equal names")
            << tableOf("A|x\nX|y\nA|dup|a\nA|DUP|b") << QStringList{ "dup:\ta", "DUP:\tb" } << QVector<int>{ 1, 2, 4 };
    // Qt's decoder would drop a byte-order mark that starts a line.
    QTest::newRow("byte-order mark as the name")
            << TextTable{ { "A", QStringLiteral("\ufeff"), "dup" } } << QStringList{ QStringLiteral("\ufeff:\tdup") }
            << QVector<int>();
}

void TestAliasLines::linesAlone()
{
    QFETCH(TextTable, table);
    QFETCH(QStringList, lines);
    QFETCH(QVector<int>, warned);
    Table rows = numbered(table);
    MemberForms forms;
    forms.find(rows);
    Warnings warnings;
    const QVector<int> noKeys;
    AliasLines built(rows, noKeys, forms, warnings);
    built.build();
    QStringList texts;
    for (int i = 0; i < built.size(); ++i)
        texts.append(built.text(i));
    QCOMPARE(texts, lines);
    QVector<int> warnedLines;
    for (const Message &message : warnings.take())
        warnedLines.append(message.csvLine);
    QCOMPARE(warnedLines, warned);
}

QTEST_GUILESS_MAIN(TestAliasLines)
#include "tst_aliaslines.moc"
