/*
 * Tests how the rows of a table become alias lines, at two levels. One test hands a table built in
 * memory to MemberForms and then to AliasLines; the others write CSV text to a temporary file,
 * load it through a Conversion and ask that for its lines. Each test function fetches its rows
 * from the _data slot of the same name, by column name. Where a mail system matters it is set
 * before the load, as it decides on quoting, omissions, warnings and splitting.
 */
#include "core/aliases/aliaslines.h"
#include "core/aliases/mailsystems.h"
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
    void forMailSystem_data();
    void forMailSystem();
    void longListsSplit_data();
    void longListsSplit();

private:
    // Declared outside the slots, or Qt Test would take it for a test and try to run it.
    bool load(Conversion &conversion, const QByteArray &csv);
    QTemporaryDir dir;
};

// Each call writes over the same lines.csv. The load runs only when the write succeeded, so the
// table of an earlier row can't pass for this one.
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
    // Each field after the kind is followed by a blank, so the line ends in one. A lone C has no
    // fields and leaves just the "# ".
    QTest::newRow("comment") << QByteArray("C,Staff,lists\n") << QStringList{ "# Staff lists " };
    QTest::newRow("lone C") << QByteArray("C\n") << QStringList{ "# " };
    // Three empty rows give one blank line. The rule between them writes nothing, so it doesn't
    // break the run; an alias line does, as the next row shows.
    QTest::newRow("run of blanks across a rule")
            << QByteArray("\n\nR,x,y\n\n") << QStringList{ "" };
    QTest::newRow("blank, alias, blank")
            << QByteArray("\nA,n,m\n\n") << QStringList{ "", "n:\tm", "" };
    QTest::newRow("lone B acts as an empty line")
            << QByteArray("B\nA,n,m\nB,extra\n,,\n") << QStringList{ "", "n:\tm", "" };
    QTest::newRow("other kinds give nothing and keep the flag")
            << QByteArray("\nR,x,y\nR\n\nA,n,m\n") << QStringList{ "", "n:\tm" };
    // The backslash is doubled inside the quotes, so back\slash is written as "back\\slash". The
    // dots, dash, underscore and plus of the last name need no quotes.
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
        // Also fails a row that draws a warning, even when its lines are right.
        QCOMPARE(message.kind, Message::Line);
        reported.append(message.text);
    }
    QCOMPARE(reported, lines);
}

// Each mail system gets the spelling it reads as the table means, and a
// warning where none can carry it.
void TestAliasLines::forMailSystem_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("warned");

    // The names differ only in case, so they count as equal. All four systems warn at row 2, the
    // later one; they differ in whether its line is still written.
    const QByteArray twice("A,sales,ann\nA,Sales,bob\n");
    QTest::newRow("postfix: both names, the first counts")
            << "postfix" << twice << QStringList{ "sales:\tann", "Sales:\tbob" } << QList<int>{ 2 };
    QTest::newRow("exim: both names, the first counts")
            << "exim" << twice << QStringList{ "sales:\tann", "Sales:\tbob" } << QList<int>{ 2 };
    QTest::newRow("sendmail: the later name left out")
            << "sendmail" << twice << QStringList{ "sales:\tann" } << QList<int>{ 2 };
    QTest::newRow("opensmtpd: the later name left out")
            << "opensmtpd" << twice << QStringList{ "sales:\tann" } << QList<int>{ 2 };

    // The quoted member is one CSV field: its doubled quotes stand for single ones, and the comma
    // inside doesn't split it. The repeated ann in the command must survive, as a command is one
    // member and not a list of names.
    const QByteArray forms("A,phrase,John Doe <jd@example.org>\n"
                           "A,quoted,\"\"\"Smith, John\"\" <js@example.org>\"\n"
                           "A,file,/var/mail/a b\nA,incl,:include:/etc/lists/a b\n"
                           "A,cmd,|/usr/bin/vacation -a ann ann\n");
    QTest::newRow("postfix: quotes")
            << "postfix" << forms
            << QStringList{ "phrase:\tJohn Doe <jd@example.org>", "quoted:\t\"Smith, John\" <js@example.org>",
                            "file:\t\"/var/mail/a b\"", "incl:\t\":include:/etc/lists/a b\"",
                            "cmd:\t\"|/usr/bin/vacation -a ann ann\"" }
            << QList<int>();
    // The phrase before an address is dropped and a path with a blank stays unquoted, while the
    // command is quoted as for Postfix.
    QTest::newRow("opensmtpd: bare addresses, paths as they stand")
            << "opensmtpd" << forms
            << QStringList{ "phrase:\tjd@example.org", "quoted:\tjs@example.org", "file:\t/var/mail/a b",
                            "incl:\t:include:/etc/lists/a b", "cmd:\t\"|/usr/bin/vacation -a ann ann\"" }
            << QList<int>();

    // With the other three systems the whole team alias goes, ann included, instead of being
    // written without its refused item. Row 1 then draws two warnings and row 2 one; Exim itself
    // still draws one for row 1.
    const QByteArray items("A,gone,:fail: no longer here\nA,team,ann,:blackhole:\nA,other,bob\n");
    QTest::newRow("exim: its items as they stand")
            << "exim" << items << QStringList{ "gone:\t:fail: no longer here", "team:\tann, :blackhole:", "other:\tbob" }
            << QList<int>{ 1 };
    for (const char *system : { "postfix", "sendmail", "opensmtpd" })
        QTest::addRow("%s: Exim's items refused", system)
                << system << items << QStringList{ "other:\tbob" } << QList<int>{ 1, 1, 2 };

    // The lines come out the same for all four systems, so only the warning tells them apart.
    const QByteArray names("A,\xc3\x89QUIPE,ann\nA,team,bob\n");
    QTest::newRow("postfix folds names past ASCII")
            << "postfix" << names << QStringList{ "\xc3\x89QUIPE:\tann", "team:\tbob" } << QList<int>();
    for (const char *system : { "exim", "sendmail", "opensmtpd" })
        QTest::addRow("%s: a name past ASCII warned", system)
                << system << names << QStringList{ "\xc3\x89QUIPE:\tann", "team:\tbob" } << QList<int>{ 1 };
}

void TestAliasLines::forMailSystem()
{
    QFETCH(QString, system);
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, warned);
    Conversion conversion;
    // The system column must hold a name that MailSystems knows, since the result is dereferenced
    // at once.
    conversion.setMailSystem(*MailSystems::named(system));
    QVERIFY(load(conversion, csv));
    QCOMPARE(conversion.lines(), lines);
    QList<int> warnedLines;
    // Taken after both the load and lines(), so a warning from either step is counted. A row that
    // draws two warnings appears twice, as in 1, 1, 2.
    for (const Message &message : conversion.takeMessages()) {
        if (message.kind == Message::Warning)
            warnedLines.append(message.csvLine);
    }
    QCOMPARE(warnedLines, warned);
}

// A list longer than a mail system reads on one line becomes sub-aliases,
// each below its limit, that together name every member once, in order.
void TestAliasLines::longListsSplit_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("lines");

    QTest::newRow("postfix reads any length") << "postfix" << 1000 << 1;
    // "big list":<TAB> and 332 members of 22 bytes with ", " between: 7978 bytes.
    QTest::newRow("sendmail, just below") << "sendmail" << 332 << 1;
    // One member more adds 24 bytes, its 22 and the separator: 7978 + 24 = 8002, which no longer
    // fits on one line.
    QTest::newRow("sendmail, just above") << "sendmail" << 333 << 2;
    QTest::newRow("sendmail") << "sendmail" << 1000 << 4;
    QTest::newRow("opensmtpd") << "opensmtpd" << 1000 << 13;
    QTest::newRow("opensmtpd, through a rule") << "opensmtpd" << -300 << 4;
}

void TestAliasLines::longListsSplit()
{
    QFETCH(QString, system);
    QFETCH(int, members);
    QFETCH(int, lines);
    const MailSystem &mailSystem = *MailSystems::named(system);
    QStringList names;
    for (int i = 0; i < qAbs(members); ++i)
        names.append(QStringLiteral("member%1@example.org").arg(i, 4, 10, QLatin1Char('0')));
    // A negative count: the members come through a rule.
    const QByteArray csv = members > 0 ? "A,big list," + names.join(',').toUtf8() + '\n'
                                       : "R,everyone," + names.join(',').toUtf8() + "\nA,big list,ann,everyone\n";
    // Done only once the CSV text is built, or ann would stand in the rule as well as in the
    // alias.
    if (members < 0)
        names.prepend(QStringLiteral("ann"));
    Conversion conversion;
    conversion.setMailSystem(mailSystem);
    QVERIFY(load(conversion, csv));
    // Joined and split again so that each element is one line of the file, even if an entry of
    // lines() holds several.
    const QStringList written = conversion.lines().join('\n').split('\n');
    QCOMPARE(written.size(), lines);
    QStringList found;
    for (int i = 0; i < written.size(); ++i) {
        const QString &line = written.at(i);
        // A limit of 0 means that any length is read. The limit is compared with UTF-8 bytes, not
        // characters, and without the line end.
        if (mailSystem.lineLimit() > 0)
            QVERIFY2(line.toUtf8().size() <= mailSystem.lineLimit(), qPrintable(line.left(40)));
        // The first line keeps the alias's own name and the sub-aliases count from 2. With two
        // lines, "big list" ends by naming "big list-part2", and the line at index 1 starts with
        // that name.
        const QString name = i == 0 ? QStringLiteral("\"big list\"") : QStringLiteral("\"big list-part%1\"").arg(i + 1);
        QVERIFY2(line.startsWith(name + ":\t"), qPrintable(line.left(40)));
        QStringList parts = line.mid(name.size() + 2).split(QStringLiteral(", "));
        // Each line but the last names the next.
        if (i + 1 < written.size())
            QCOMPARE(parts.takeLast(), QStringLiteral("\"big list-part%1\"").arg(i + 2));
        // The link to the next line was taken off above, so only real members are gathered. One
        // lost, repeated or moved at a split shows in the comparison after the loop.
        found += parts;
    }
    QCOMPARE(found, names);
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
    // Given as a literal table because tableOf() splits its text at "|", the character that starts
    // a command.
    QTest::newRow("command quoted") << TextTable{ { "A", "v", "|/usr/bin/vacation -a ann", "bob" } }
                                    << QStringList{ "v:\t\"|/usr/bin/vacation -a ann\", bob" } << QVector<int>();
    // Row 1 has no members and row 2 an unknown kind, so neither gives a line. Row 4 repeats the
    // name of row 3 in capitals; it is warned about but still written.
    QTest::newRow("no members, unknown kind, equal names")
            << tableOf("A|x\nX|y\nA|dup|a\nA|DUP|b") << QStringList{ "dup:\ta", "DUP:\tb" } << QVector<int>{ 1, 2, 4 };
    // An imported table may hold such a name; unquoted, its line would be a comment.
    QTest::newRow("name starting with #")
            << TextTable{ { "A", "#hash", "e" } } << QStringList{ "\"#hash\":\te" } << QVector<int>();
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
    // A named empty vector instead of a temporary, so it outlives the builder whether or not that
    // keeps a reference.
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
