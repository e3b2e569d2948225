/*
 * Runs small tables through a full load and through the checks alone, and compares the alias lines
 * and warnings that come out with the expected ones. For a full load, a CSV file is written to a
 * temporary folder and read by Conversion, which expands the rules; takeMessages() then hands over
 * the lines first and the warnings after them. The checks alone get rows built in memory, without
 * a file or an expansion, and leave their warnings in a Warnings object that is read after run().
 * Two further tests cover the cap on shown warnings and the counts kept by a load.
 */
#include "core/aliases/tablechecks.h"
// The checks of a load: what the mail system would read otherwise than the
// table means is warned about, with the CSV line, and the load goes on.
#include "core/conversion.h"
#include "testsupport.h"

#include <QtTest>

class TestTableChecks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its data function by name: the function ending in _data runs
    // first, and the test then runs once for each row it added. Renaming one of a pair without the
    // other breaks the link.
    void checksAlone_data();
    void checksAlone();
    void checks_data();
    void checks();
    void floodOfWarnings();
    void summary();

private:
    // Shared by the tests of this class, so checks.csv is overwritten for each data row. No test
    // may create missing.csv here, since summary() needs it to be absent.
    QTemporaryDir dir;
};

void TestTableChecks::checks_data()
{
    // Raw bytes rather than a QString, so that a row decides exactly what the file holds,
    // including its UTF-8 sequences.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("blank after a comma") << QByteArray("A,list,ann\nA, lead, ann@example.org\n")
                                         << QStringList{ "list:\tann", "lead:\tann@example.org" } << QStringList();
    // The blank before "staff" must be gone before rules are matched, or the whole-field
    // comparison with the key would fail and "staff" would stay a member.
    QTest::newRow("rule key after a blank") << QByteArray("R,staff,ann,bob\nA,all, staff\n")
                                            << QStringList{ "all:\tann, bob" } << QStringList();
    // Without a comma each row is a single field, so the whole row is taken as its kind. The hint
    // about --separator comes with the first such warning and is not repeated on the second.
    QTest::newRow("semicolons")
            << QByteArray("A;bob;ann\nA;carl;dan\n") << QStringList()
            << QStringList{ "CSV line 1: the row kind \"A;bob;ann\" is none of R, A, C; the row gives nothing. The "
                            "table looks separated by \";\": read it with --separator ';'.",
                            "CSV line 2: the row kind \"A;carl;dan\" is none of R, A, C; the row gives nothing." };
    QTest::newRow("tabs")
            << QByteArray("C\tStaff\nA\tbob\tann\n") << QStringList()
            << QStringList{ "CSV line 1: the row kind \"C\tStaff\" is none of R, A, C; the row gives nothing. The "
                            "table looks separated by \"\\t\": read it with --separator tab.",
                            "CSV line 2: the row kind \"A\tbob\tann\" is none of R, A, C; the row gives nothing." };
    // Row kinds are case-sensitive, so "a" is refused where "A" would do. The rows B and R give no
    // warning and together one empty line.
    QTest::newRow("other kinds; B and a lone R pass")
            << QByteArray("a,list,ann\nX,y\nB,extra\nR\nA,n,m\n") << QStringList{ "", "n:\tm" }
            << QStringList{ "CSV line 1: the row kind \"a\" is none of R, A, C; the row gives nothing.",
                            "CSV line 2: the row kind \"X\" is none of R, A, C; the row gives nothing." };
    // Quoting a name is no reason for a warning. A duplicate is still written as a line, while an
    // alias without members is left out.
    QTest::newRow("names the mail system reads otherwise")
            << QByteArray("A,Mixed Case,a\nA,colon:name,b\nA,dup,c\nA,DUP,d\nA,x\n")
            << QStringList{ "\"Mixed Case\":\ta", "\"colon:name\":\tb", "dup:\tc", "DUP:\td" }
            << QStringList{ "CSV line 4: the alias \"DUP\" is to the mail system the alias of CSV line 3 (names are "
                            "compared without letter case); only the first takes effect.",
                            "CSV line 5: the alias \"x\" has no members (none given, or rules removed them); it "
                            "gives no line, since the mail system would reject it." };
    // The comparison goes by Unicode case folding, where ß equals "ss", so "straße" and "STRASSE"
    // clash; accents still count, so "ete" is a name of its own. The literal is split after \x9f
    // because the following "e" is a hex digit and would be read as part of the escape.
    QTest::newRow("letter case beyond ASCII")
            << QByteArray("A,stra\xc3\x9f" "e,a\nA,STRASSE,b\nA,\xc3\x89t\xc3\xa9,c\nA,\xc3\xa9t\xc3\xa9,d\nA,ete,e\n")
            << QStringList{ QString::fromUtf8("straße:\ta"), "STRASSE:\tb", QString::fromUtf8("Été:\tc"),
                            QString::fromUtf8("été:\td"), "ete:\te" }
            << QStringList{ "CSV line 2: the alias \"STRASSE\" is to the mail system the alias of CSV line 1 (names "
                            "are compared without letter case); only the first takes effect.",
                            QString::fromUtf8("CSV line 4: the alias \"été\" is to the mail system the alias of CSV "
                                              "line 3 (names are compared without letter case); only the first "
                                              "takes effect.") };
    QTest::newRow("tab in a name")
            << QByteArray("A,\"a\tb\",m\n") << QStringList{ "\"a\tb\":\tm" }
            << QStringList{ "CSV line 1: the alias name \"a\tb\" holds a tab, which the mail system reads as a "
                            "space." };
    // The empty cell is dropped and the fields after it move up: the address becomes the name and
    // "carl" the only member left.
    QTest::newRow("empty name cell")
            << QByteArray("A,,bob@example.org,carl\n") << QStringList{ "\"bob@example.org\":\tcarl" }
            << QStringList{ "CSV line 1: the alias name \"bob@example.org\" holds \"@\", but the mail system takes "
                            "local names only (an empty name cell moves the first member into the name). The line "
                            "is written, with the name quoted." };
    // The warning depends on the members left after expansion: x loses its only one to the
    // deleting rule, y keeps one of two.
    QTest::newRow("members removed by a rule")
            << QByteArray("R,gone\nA,x,gone\nA,y,gone,kept\n") << QStringList{ "y:\tkept" }
            << QStringList{ "CSV line 2: the alias \"x\" has no members (none given, or rules removed them); it "
                            "gives no line, since the mail system would reject it." };
    QTest::newRow("alias row without a name") << QByteArray("\nA\nA,n,m\n") << QStringList{ "", "n:\tm" }
                                              << QStringList{ "CSV line 2 is an alias row without a name; it gives "
                                                              "no line." };
    QTest::newRow("members with a blank")
            << QByteArray("A,x,ann bob\nR,t,carl dan\nR,my team,ann,bob\nA,z,my team,t\n"
                          "A,y,|/bin/prog -a,/var/mail/a b,:INCLUDE:/etc/my list,Jane Doe <jane@example.org>\n"
                          "A,w,ann\xc2\xa0" "bob\n")
            << QStringList{ "x:\tann bob", "z:\tann, bob, carl dan",
                            "y:\t\"|/bin/prog -a\", \"/var/mail/a b\", \":INCLUDE:/etc/my list\", Jane Doe <jane@example.org>",
                            QString::fromUtf8("w:\tann\u00a0bob") }
            << QStringList{ "CSV line 1: the member \"ann bob\" of the alias \"x\" holds a blank: a missing comma? "
                            "It is written as it stands.",
                            "CSV line 2: the field \"carl dan\" of the rule \"t\" holds a blank: a missing comma? It "
                            "is written as it stands.",
                            QString::fromUtf8("CSV line 6: the member \"ann\u00a0bob\" of the alias \"w\" holds a "
                                              "blank: a missing comma? It is written as it stands.") };
    QTest::newRow("members the mail system reads otherwise")
            << QByteArray("A,a,\"Smith, John <js@x.org>\",\"x,y\"\nR,t,a\\b\nA,b,t,[lit,(c\nA,n%x,m\nA,n!x,m\n")
            << QStringList{ "a:\t\"Smith, John\" <js@x.org>, x,y", "b:\ta\\b, [lit, (c", "\"n%x\":\tm", "n!x:\tm" }
            << QStringList{ "CSV line 1: the member \"x,y\" of the alias \"a\" is not one address to the mail system, "
                            "which reads it as \"x\", \"y\". It is written as it stands.",
                            "CSV line 2: the field \"a\\b\" of the rule \"t\" is not one address to the mail system, "
                            "which reads it as \"ab\". It is written as it stands.",
                            "CSV line 3: the member \"[lit\" of the alias \"b\" is not one address to the mail system, "
                            "which reads it as \"[lit]\". It is written as it stands.",
                            "CSV line 3: the member \"(c\" of the alias \"b\" is not one address to the mail system, "
                            "which reads it as nothing. It is written as it stands.",
                            "CSV line 4: the alias name \"n%x\" holds \"%\" or \"!\", which the mail system rewrites "
                            "into an address elsewhere before it looks up an alias: no mail reaches this alias. The "
                            "line is written, with the name quoted where needed.",
                            "CSV line 5: the alias name \"n!x\" holds \"%\" or \"!\", which the mail system rewrites "
                            "into an address elsewhere before it looks up an alias: no mail reaches this alias. The "
                            "line is written, with the name quoted where needed." };
    // The first rule turns the second into "R,dave,erin,frank". In the alias, "sales" becomes
    // "dave, erin", and the second rule then turns "dave" into "erin, frank", which gives "erin,
    // frank, erin".
    QTest::newRow("rule key given twice")
            << QByteArray("R,sales,dave,erin\nR,sales,frank\nA,s,sales\n") << QStringList{ "s:\terin, frank, erin" }
            << QStringList{ "CSV line 2: the rule key \"sales\" is also the key of the rule on CSV line 1, which "
                            "rewrites this rule's key: this rule does not apply as written." };
    // The two warnings look at different stages: the key as the table gives it, and the kind X
    // that the rule has put into row 2.
    QTest::newRow("rule key is a row kind")
            << QByteArray("R,A,X\nA,n,m\n") << QStringList()
            << QStringList{ "CSV line 1: the rule key \"A\" is a row kind: the rule rewrites the kind of every row "
                            "of that kind.",
                            "CSV line 2: the row kind \"X\" is none of R, A, C; the row gives nothing." };
    // The rule also reaches rows above it. The warning carries the line of the alias, 1, not that
    // of the rule it mentions.
    QTest::newRow("rule key is an alias name")
            << QByteArray("A,staff,bob\nR,staff,ann\n") << QStringList{ "ann:\tbob" }
            << QStringList{ "CSV line 1: the alias name \"staff\" is the key of the rule on CSV line 2: the rule "
                            "replaces the name too." };
    // The quoted field keeps 57 characters, the X and 56 of the 100 y's, and the dots bring it to
    // 60.
    QTest::newRow("long field cut short in a message")
            << QByteArray("X") + QByteArray(100, 'y') + "\n" << QStringList()
            << QStringList{ "CSV line 1: the row kind \"X" + QString(56, QLatin1Char('y'))
                            + "...\" is none of R, A, C; the row gives nothing." };
}

void TestTableChecks::checks()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, warnings);
    const QString path = dir.filePath(QStringLiteral("checks.csv"));
    QVERIFY(writeFile(path, csv));

    Conversion conversion;
    // Warnings don't make a load fail, so even a table that gives no lines at all must load.
    QVERIFY(conversion.load(path));
    QCOMPARE(conversion.lines(), lines);

    // The warnings in the order of the table, after the lines, each with
    // the CSV line it names.
    const Messages messages = conversion.takeMessages();
    QStringList shown;
    // Set by the first message that isn't a line; a line that comes later fails the test.
    bool linesDone = false;
    // Anchored at the start because some texts name a second CSV line further on, such as that of
    // the rule they clash with.
    const QRegularExpression firstLine(QStringLiteral("^CSV line (\\d+)"));
    for (const Message &message : qAsConst(messages)) {
        if (message.kind == Message::Line) {
            QVERIFY2(!linesDone, "a line after a warning");
            continue;
        }
        linesDone = true;
        QCOMPARE(message.kind, Message::Warning);
        QCOMPARE(message.csvLine, firstLine.match(message.text).captured(1).toInt());
        shown.append(message.text);
    }
    QCOMPARE(shown, warnings);
}

// A table read with the wrong separator gives a warning a row: a cron
// mail shows the first hundred and counts the rest.
void TestTableChecks::floodOfWarnings()
{
    QByteArray csv;
    for (int i = 0; i < 250; ++i)
        csv += "A;n" + QByteArray::number(i) + ";m\n";
    csv += "A,n,m\n";
    const QString path = dir.filePath(QStringLiteral("flood.csv"));
    QVERIFY(writeFile(path, csv));

    Conversion conversion;
    QVERIFY(conversion.load(path));
    const Messages messages = conversion.takeMessages();
    // One line, the hundred warnings shown and the message that counts the rest.
    QCOMPARE(messages.size(), 1 + 100 + 1);
    QCOMPARE(messages.at(0).kind, Message::Line);
    for (int i = 1; i <= 100; ++i) {
        QCOMPARE(messages.at(i).kind, Message::Warning);
        QCOMPARE(messages.at(i).csvLine, i);
    }
    QCOMPARE(messages.at(101).kind, Message::Warning);
    QCOMPARE(messages.at(101).text, QStringLiteral("150 more warnings are not shown."));
    // The count covers the 150 warnings that are not shown as well.
    QCOMPARE(conversion.warningCount(), 250);
}

void TestTableChecks::summary()
{
    // The counts below belong to this example table and must change along with it.
    const QString example = QStringLiteral(QUILLET_SOURCE_DIR "/examples/staff.csv");
    Conversion conversion;
    QVERIFY(conversion.load(example));
    QCOMPARE(conversion.aliasCount(), 8);
    QCOMPARE(conversion.commentCount(), 4);
    QCOMPARE(conversion.ruleCount(), 4);
    QCOMPARE(conversion.warningCount(), 0);

    // A failed load counts nothing.
    conversion.load(dir.filePath(QStringLiteral("missing.csv")));
    // The same object has just loaded the example, so the sum is zero only if the failed load
    // cleared the earlier 8, 4 and 4.
    QCOMPARE(conversion.aliasCount() + conversion.commentCount() + conversion.ruleCount(), 0);
}

// The checks on their own, on a table built here: each warning with its
// line, and the rule rows counted.
void TestTableChecks::checksAlone_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVector<int>>("rowsWithBlanks");
    QTest::addColumn<QVector<int>>("warned");
    QTest::addColumn<int>("rules");

    QTest::newRow("clean") << "R|team|ann\nA|all|team" << QVector<int>() << QVector<int>() << 1;
    QTest::newRow("rule key B is a row kind") << "R|B|x\nA|n|m" << QVector<int>() << QVector<int>{ 1 } << 1;
    QTest::newRow("rule key A is a row kind") << "R|A|x" << QVector<int>() << QVector<int>{ 1 } << 1;
    // The second rule gets the warning, but both are counted.
    QTest::newRow("rule key given twice") << "R|k|a\nR|k|b" << QVector<int>() << QVector<int>{ 2 } << 2;
    QTest::newRow("alias name is a rule key") << "R|k|a\nA|k|b" << QVector<int>() << QVector<int>{ 2 } << 1;
    // Both rows are passed as holding blanks, but only "ann bob" is taken for a missing comma.
    QTest::newRow("missing comma, not a command") << "A|n|ann bob\nA|m||/bin/x a" << QVector<int>{ 0, 1 }
                                                  << QVector<int>{ 1 } << 0;
}

void TestTableChecks::checksAlone()
{
    QFETCH(QString, table);
    QFETCH(QVector<int>, rowsWithBlanks);
    QFETCH(QVector<int>, warned);
    QFETCH(int, rules);
    const Table rows = numbered(tableOf(table));
    Warnings warnings;
    TableChecks checks(rows, warnings);
    checks.run(rowsWithBlanks);
    QVector<int> lines;
    // Only the line numbers are compared here; the wording is covered by checks().
    for (const Message &message : warnings.take())
        lines.append(message.csvLine);
    QCOMPARE(lines, warned);
    QCOMPARE(checks.ruleCount(), rules);
}

QTEST_GUILESS_MAIN(TestTableChecks)
#include "tst_tablechecks.moc"
