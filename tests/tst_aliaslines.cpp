#include "core/conversion.h"
#include "testsupport.h"

#include <QtTest>

class TestAliasLines : public QObject
{
    Q_OBJECT

private slots:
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

QTEST_GUILESS_MAIN(TestAliasLines)
#include "tst_aliaslines.moc"
