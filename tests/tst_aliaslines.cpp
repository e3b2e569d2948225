#include "body/body.h"
#include "testsupport.h"

#include <QtTest>

class TestAliasLines : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void colours_data();
    void colours();
    void aliasWithoutName();

private:
    QStringList loaded(Body &body, const QByteArray &csv);
    QTemporaryDir dir;
};

QStringList TestAliasLines::loaded(Body &body, const QByteArray &csv)
{
    const QString path = dir.filePath(QStringLiteral("lines.csv"));
    if (!writeFile(path, csv))
        return { QStringLiteral("cannot write the CSV file") };
    body.csvFileSelected(path);
    return shownBlocks(body.findChild<QTextEdit *>(QStringLiteral("LogDisp"))->document());
}

void TestAliasLines::lines_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("members") << QByteArray("A,list,ann,bob\n") << QStringList{ "list:\tann, bob" };
    QTest::newRow("one member") << QByteArray("A,list,ann\n") << QStringList{ "list:\tann" };
    QTest::newRow("no member") << QByteArray("A,list\n") << QStringList{ "list:\t" };
    QTest::newRow("comment") << QByteArray("C,Staff,lists\n") << QStringList{ "# Staff lists " };
    QTest::newRow("lone C") << QByteArray("C\n") << QStringList{ "# " };
    QTest::newRow("run of blanks across a rule")
            << QByteArray("\n\nR,x,y\n\n") << QStringList{ "" };
    QTest::newRow("blank, alias, blank")
            << QByteArray("\nA,n,m\n\n") << QStringList{ "", "n:\tm", "" };
    QTest::newRow("lone B acts as an empty line")
            << QByteArray("B\nA,n,m\nB,extra\n,,\n") << QStringList{ "", "n:\tm", "" };
    QTest::newRow("other kinds give nothing and keep the flag")
            << QByteArray("\na,list,ann\nX,y\nR,x,y\n\nA,n,m\n") << QStringList{ "", "n:\tm" };
    QTest::newRow("rule rows give nothing") << QByteArray("R,k,v\n") << QStringList();
    QTest::newRow("expanded members")
            << QByteArray("R,team,ann,bob\nA,all,team,carl\n") << QStringList{ "all:\tann, bob, carl" };
}

void TestAliasLines::lines()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, lines);
    Body body;
    const QStringList shown = loaded(body, csv);
    QCOMPARE(body.lines(), lines);

    // Every line is logged, in order, after all were built.
    QStringList expected;
    for (const QString &line : qAsConst(lines))
        expected.append(QStringLiteral("#000000|<stamp>") + line);
    expected.append(QStringLiteral("-|"));
    QCOMPARE(shown, expected);
}

void TestAliasLines::colours_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("colour");

    QTest::newRow("ASCII") << "ann@example.org" << "#000000";
    QTest::newRow("punctuation and space") << "|/usr/bin/prog -x \"a b\"" << "#000000";
    QTest::newRow("control and DEL") << QStringLiteral("a\x01\x7f") << "#000000";
    QTest::newRow("accent") << "jürgen@example.org" << "#ff0000";
    QTest::newRow("Latin-1 top") << QStringLiteral("\u00ff") << "#ff0000";
    QTest::newRow("beyond Latin-1") << QStringLiteral("\u20ac") << "#ff0000";
    QTest::newRow("beyond the BMP") << QStringLiteral("\U0001F600") << "#ff0000";
}

void TestAliasLines::colours()
{
    QFETCH(QString, member);
    QFETCH(QString, colour);
    Body body;
    const QStringList shown = loaded(body, "\nA,n,\"" + member.toUtf8().replace('"', "") + "\"\n");
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(0), QStringLiteral("#000000|<stamp>"));
    QVERIFY2(shown.at(1).startsWith(colour + QStringLiteral("|<stamp>n:\t")), qPrintable(shown.at(1)));
}

void TestAliasLines::aliasWithoutName()
{
    Body body;
    const QStringList shown = loaded(body, "\nA\nA,n,m\n");
    QCOMPARE(body.lines(), QStringList({ "", "n:\tm" }));
    QVERIFY(!body.loadFailed());
    QCOMPARE(shown.first(),
             QStringLiteral("#ff0000|<stamp>CSV line 2 is an alias row without a name; it gives no line."));
}

QTEST_MAIN(TestAliasLines)
#include "tst_aliaslines.moc"
