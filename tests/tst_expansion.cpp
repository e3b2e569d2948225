/*
 * Holds the program's alias expansion against Postfix's own. Each fixture goes two ways: through
 * Expansion, which parses the file and builds a graph, a site and an expansion from it, and
 * through Postfix, whose answer is kept per fixture for both the who and the where tests. Both
 * results are put into one text form, sorted and compared. The remaining tests need no Postfix:
 * they compare warnings with expected words, bound very deep and wide files, and run the built
 * program. The include tree must exist first, since fixtures and checks name files in it.
 */
#include "core/aliases/aliasesfile.h"
#include "core/delivery/deliverychecks.h"
#include "core/delivery/wheresearch.h"
#include "postfixexpansion.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Both sides of the comparison get these users. Names such as zed and ghost are left out on
// purpose, so that mail to them bounces.
const QStringList siteUsers{ QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("dave") };

// The include files every fixture may name, below a folder that stands for "/".
void makeIncludeTree(const QString &root)
{
    QDir(root).mkpath(QStringLiteral("etc/lists/dir"));
    // The mode is set outright, so that the umask of whoever runs the tests can't make a file
    // writable by others and add a warning the checks don't expect.
    const auto put = [&](const char *path, const QByteArray &text) {
        QVERIFY(writeFile(root + QLatin1String(path), text));
        QFile::setPermissions(root + QLatin1String(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    };
    // One line of each kind an include can hold. Here lst is an alias only in the files that
    // define it, so what it leads to depends on the file that includes this list.
    put("/etc/lists/team", "ann\nbob\n|/bin/cmd --opt list\n/var/log/x\nx@remote.example\nlst\n# a comment\n");
    put("/etc/lists/ww", "carol\n");
    // Must follow the put above, which gives the file the ordinary mode again.
    QFile::setPermissions(root + QStringLiteral("/etc/lists/ww"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    put("/etc/lists/n1", "dave\n:include:/etc/lists/n2\n");
    put("/etc/lists/n2", "x@remote.example\ncarol\n");
    put("/etc/lists/sub", "sub\n");
    // Past the line limit an address is cut in two: "bob" is read as "b"
    // and "ob", the rest of the line as another.
    put("/etc/lists/long", QByteArray(2045, ' ') + "dave bob, carol\n");
}

// Aliases files of every shape mail takes through a file, each with the
// names to ask about (every alias).
struct Fixture
{
    // Serves as the test row's tag and as the key of the kept Postfix results, so it must differ
    // between fixtures.
    const char *name;
    QByteArray aliases;
};

// Builds the list anew at each call. The tests pass an index between their data and test
// functions, so the order must be the same every time.
QVector<Fixture> fixtures()
{
    // Nesting is tried on both sides of the limit, where a name 25 steps from the start bounces.
    // From r0 that name is r25 and from r1 it is r26, while r3 reaches the targets of r26 in 24
    // steps and still delivers.
    QByteArray chain;
    for (int i = 0; i < 26; ++i)
        chain += QStringLiteral("r%1: r%2\n").arg(i).arg(i + 1).toUtf8();
    chain += "r26: x@remote.example, dave\n";
    // The same with includes: i23 is 23 steps from i0, so the nested lists are read close to the
    // limit, and with more room from each later alias.
    for (int i = 0; i < 23; ++i)
        chain += QStringLiteral("i%1: i%2\n").arg(i).arg(i + 1).toUtf8();
    chain += "i23: :include:/etc/lists/n1, dave\n";
    return {
        { "teams", "all: sales, dev, ops\nsales: ann, bob\ndev: bob, carol, zed\nops: oncall, x@remote.example\n"
                   "oncall: dave, \"|/usr/bin/pager\", /var/log/pages\npm: postmaster\nmd: mailer-daemon\n"
                   "dup: bob, bob, sales, BOB\nminus: -x, carol\n" },
        { "loops", "a: b\nb: a\nleft: right, carol\nright: left\n" + chain },
        { "self", "ann: ann, bob\nghost: ghost, bob\nbs: \\ann\nbsq: \"\\\\ann\"\nviaann: ann, carol\n" },
        { "owner", "ann: ann, bob\nowner-ann: carol\nlist: ann, dave\nlst: bob, carol\nowner-lst: dave\n"
                   "two: lst, lst2\nlst2: bob, sub\nsub: dave\nowner-lst2: carol\n" },
        { "includes", "inc1: :include:/etc/lists/team\nlst: ann, bob\nowner-lst: carol\nmix: inc1, ann, bob\n"
                      "incmiss: :include:/etc/lists/missing\nincww: :include:/etc/lists/ww, bob\n"
                      "incdir: :include:/etc/lists/dir\nincrel: :include:etc/lists/team\n"
                      "nest: :include:/etc/lists/n1\nlong: :include:/etc/lists/long\n"
                      "q: :include:/etc/lists/sub\nsub: dave\n" },
    };
}

// A Postfix result and a final target in one form: bounces by their status
// code and Postfix's own words for them.
QString postfixForm(const QString &target)
{
    // Must be tried before the cut below, which would drop the bracketed words: "error:5.3.5 mail
    // system configuration error [x]" becomes "error:5.3.5 x".
    static const QRegularExpression configuration(QStringLiteral("^error:5\\.3\\.5 mail system configuration error \\[(.*)\\]$"));
    const QRegularExpressionMatch m = configuration.match(target);
    if (m.hasMatch())
        return QStringLiteral("error:5.3.5 ") + m.captured(1);
    // Other errors lose what follows the first " [". Only errors are cut, since a command or file
    // name may hold the same characters.
    const int warnings = target.indexOf(QLatin1String(" ["));
    return target.startsWith(QLatin1String("error:")) && warnings > 0 ? target.left(warnings) : target;
}

QString quilletForm(const FinalTarget &target)
{
    if (target.kind != FinalTarget::Bounce)
        return FinalTarget::kindName(target.kind) + QLatin1Char(':') + target.text;
    // What was refused follows Postfix's words.
    QString text = target.text;
    // Keeps the code and the words up to the first ": ". With no such mark indexOf gives -1, and
    // left(-1) returns the whole text.
    if (text.startsWith(QLatin1String("5.7.1 ")))
        text = text.left(text.indexOf(QLatin1String(": ")));
    return QStringLiteral("error:") + text;
}

// The expansion of one aliases file, as the program does it.
struct Expansion
{
    AliasesFile file;
    // The deep test changes this after construction and expects the next expand to follow it, so
    // the expansion has to work from this object and not from an earlier state of it.
    LocalSite site;
    // Made through pointers because the graph can be built only once the file is parsed. Members
    // go in reverse order, so the expansion is destroyed before the graph, and the graph before
    // the site and file.
    std::unique_ptr<AliasGraph> graph;
    std::unique_ptr<PostfixExpansion> expansion;

    Expansion(const QByteArray &aliases, const QString &root)
    {
        file.parse(aliases);
        for (const QString &user : siteUsers)
            site.users.insert(user.toUtf8());
        site.users.insert("root");
        // With the users known, a name that is neither alias nor user bounces as an unknown user;
        // without this it counts as a mailbox.
        site.usersKnown = true;
        site.addDomain(expansionDomain);
        // Include paths are looked up below this folder, so /etc/lists/n1 means the test's file
        // and not one of the machine's.
        site.root = root;
        graph.reset(new AliasGraph(file));
        expansion.reset(new PostfixExpansion(*graph, site));
    }
    // Taken from the graph, so an alias added to a fixture is tested without a second list to keep
    // up.
    QStringList names() const
    {
        QStringList names;
        graph->forEachAlias([&](int alias) { names.append(QString::fromUtf8(graph->entry(alias).key)); });
        return names;
    }
};

} // namespace

class TestExpansion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void whoMatchesPostfix_data();
    void whoMatchesPostfix();
    void whereMatchesPostfix_data();
    void whereMatchesPostfix();
    void checksFindWhatBreaksDelivery_data();
    void checksFindWhatBreaksDelivery();
    void deepAndWideFilesStayBounded();
    void commandLine();

private:
    const FullExpansion &postfix(const Fixture &fixture);

    // Deleted with everything in it when the test object goes. The command line test puts its
    // files here, beside the root folder and not in it.
    QTemporaryDir temporary;
    QString root;
    QMap<QString, FullExpansion> asked; // by fixture: Postfix is asked once
};

// Qt Test calls this before the tests, and runs none of them if it fails.
void TestExpansion::initTestCase()
{
    QVERIFY(temporary.isValid());
    root = temporary.path() + QStringLiteral("/root");
    makeIncludeTree(root);
}

// Gives a reference into the map, which lives as long as the test object. A failed answer is kept
// too, so both tests of that fixture report the same error without asking again.
const FullExpansion &TestExpansion::postfix(const Fixture &fixture)
{
    const QString key = QLatin1String(fixture.name);
    if (!asked.contains(key)) {
        const Expansion ours(fixture.aliases, root);
        asked.insert(key, postfixFullExpansions(fixture.aliases, ours.names(), siteUsers, root));
    }
    return asked[key];
}

void TestExpansion::whoMatchesPostfix_data()
{
    // The row carries only the index; the test builds the list again and takes the same place in
    // it.
    QTest::addColumn<int>("fixture");
    for (int i = 0; i < fixtures().size(); ++i)
        QTest::newRow(fixtures().at(i).name) << i;
}

// For each alias: the final targets, and the kind of each bounce, are
// Postfix's, each copy counted.
void TestExpansion::whoMatchesPostfix()
{
    // Comes before postfix(), which needs a Postfix to ask.
    SKIP_WITHOUT_POSTFIX_EXPANSION();
    QFETCH(int, fixture);
    const Fixture f = fixtures().at(fixture);
    const FullExpansion &judged = postfix(f);
    QVERIFY2(judged.ok, qPrintable(judged.error));
    const Expansion ours(f.aliases, root);
    for (const QString &name : ours.names()) {
        QStringList expected, got;
        for (const QString &target : judged.targets.value(name))
            expected.append(postfixForm(target));
        for (const FinalTarget &target : ours.expansion->expand(name.toUtf8()))
            got.append(quilletForm(target));
        // Postfix reports a bounce once for each level it happens at.
        const auto bouncesOnce = [](QStringList list) {
            // Only bounces lose their repeats. A mailbox listed twice stays twice, so a lost or an
            // extra copy still fails: bob, bob, error, error becomes error, bob, bob.
            QStringList once;
            for (const QString &target : list) {
                if (!target.startsWith(QLatin1String("error:")) || !once.contains(target))
                    once.append(target);
            }
            once.sort();
            return once;
        };
        // The alias name is part of both texts, so that a failure shows which alias differs.
        QCOMPARE(name + QLatin1String(": ") + bouncesOnce(got).join(QLatin1String(", ")),
                 name + QLatin1String(": ") + bouncesOnce(expected).join(QLatin1String(", ")));
    }
}

void TestExpansion::whereMatchesPostfix_data()
{
    // Same rows, in the same order, as the who test.
    whoMatchesPostfix_data();
}

// The aliases that reach a user or an address are those whose mail Postfix
// delivers there, or bounces for its sake.
void TestExpansion::whereMatchesPostfix()
{
    SKIP_WITHOUT_POSTFIX_EXPANSION();
    QFETCH(int, fixture);
    const Fixture f = fixtures().at(fixture);
    const FullExpansion &judged = postfix(f);
    QVERIFY2(judged.ok, qPrintable(judged.error));
    const Expansion ours(f.aliases, root);
    for (const QString who : { "bob", "carol", "dave", "zed", "x@remote.example" }) {
        QStringList expected, got;
        for (auto it = judged.targets.cbegin(); it != judged.targets.cend(); ++it) {
            for (const QString &target : it.value()) {
                // Four ways to concern someone: a mailbox, an address, a name quoted in an error
                // as in unknown user: "zed", and an error ending in the name, as in "alias
                // database loop for dave".
                if (target == QLatin1String("mailbox:") + who || target == QLatin1String("address:") + who
                    || target.contains(QLatin1Char('"') + who + QLatin1Char('"'))
                    || postfixForm(target).endsWith(QLatin1String(" for ") + who)) {
                    expected.append(it.key());
                    // One match is enough. An alias is listed once however many of its targets
                    // match, and whereIs has to do the same for the lists to be equal.
                    break;
                }
            }
        }
        for (const AliasReach &reach : whereIs(*ours.graph, *ours.expansion, ours.site, who.toUtf8())) {
            got.append(QString::fromUtf8(ours.graph->entry(reach.alias).key));
            // The path to the target starts with the alias itself.
            QCOMPARE(reach.via.value(0), got.last());
        }
        expected.sort();
        got.sort();
        QCOMPARE(who + QLatin1String(": ") + got.join(QLatin1Char(' ')), who + QLatin1String(": ") + expected.join(QLatin1Char(' ')));
    }
}

void TestExpansion::checksFindWhatBreaksDelivery_data()
{
    QTest::addColumn<QByteArray>("aliases");
    QTest::addColumn<QStringList>("expected"); // alias: words of its warning

    // ann names herself here without a warning, because she is a local user and has no owner
    // alias.
    QTest::newRow("clean") << QByteArray("all: sales, x@remote.example\nsales: ann, bob, \"|/bin/cmd\"\nann: ann, bob\n"
                                         "pm: postmaster\ninc: :include:/etc/lists/n1\n")
                           << QStringList();
    // The whole loop gives a single warning, at a, and not one for each member.
    QTest::newRow("loop") << QByteArray("a: b\nb: c\nc: a, ann\nann: ann, bob\n")
                          << QStringList{ "a: the aliases a, b, c name each other in a loop" };
    QByteArray chain;
    // c0 to c28 and the last alias c29 make 30. Only the start of the chain is warned about; short
    // passes through 21, itself and c10 to c29, and stays quiet.
    for (int i = 0; i < 29; ++i)
        chain += QStringLiteral("c%1: c%2\n").arg(i).arg(i + 1).toUtf8();
    QTest::newRow("deep chain") << chain + "c29: ann\nshort: c10\n" << QStringList{ "c0: passes through 30 aliases" };
    QTest::newRow("unknown users") << QByteArray("a: zed, bob\nb: zed\nghost: ghost, bob\nbad: -x\n")
                                   << QStringList{ "a: names zed, which is neither", "b: names zed, which is neither",
                                                   "ghost: names itself, but ghost is no local user", "bad: names -x, which Postfix refuses" };
    QTest::newRow("includes") << QByteArray("m: :include:/etc/lists/missing\nw: :include:/etc/lists/ww\n"
                                            "d: :include:/etc/lists/dir\nr: :include:etc/x\nt: :include:/etc/lists/team\n"
                                            "l: :include:/etc/lists/long\nlst: ann\n")
                              << QStringList{ "m: No such file", "w: is world writable", "d: is not a regular file",
                                              "r: uses a relative path", "t: names commands or files",
                                              "t: names list, which is", "l: longer than 2048 bytes" };
    QTest::newRow("owner self") << QByteArray("ann: ann, bob\nowner-ann: carol\n")
                                << QStringList{ "ann: names itself, and the alias owner-ann" };
    // One message sends bob on once, however many lists name him; the
    // copy sent on is his second.
    QTest::newRow("two copies") << QByteArray("all: l1, l2, bob\nl1: bob\nowner-l1: ann\nl2: bob\nowner-l2: ann\n")
                                << QStringList{ "all: reaches bob more than once" };
}

// Each problem is found once, at the alias it concerns.
void TestExpansion::checksFindWhatBreaksDelivery()
{
    QFETCH(QByteArray, aliases);
    QFETCH(QStringList, expected);
    const Expansion ours(aliases, root);
    const QVector<DeliveryProblem> problems = DeliveryChecks(*ours.graph, *ours.expansion, ours.site).run();
    QStringList found;
    for (const DeliveryProblem &problem : problems)
        found.append(QString::fromUtf8(ours.graph->entry(problem.alias).key) + QLatin1String(": ") + problem.text);
    // Names in include files are no alias's: an include's own line is checked.
    if (QTest::currentDataTag() == QLatin1String("includes"))
        expected.removeAll(QStringLiteral("t: names list, which is"));
    // The count fails on a surplus warning and the loop below on a missing one. Counting first
    // prints the full list of what was found.
    QVERIFY2(found.size() == expected.size(), qPrintable(found.join(QLatin1Char('\n'))));
    for (const QString &words : expected) {
        // Splits at the first ": " only, so the warning's words may hold another one.
        const QString alias = words.section(QLatin1String(": "), 0, 0);
        const QString text = words.section(QLatin1String(": "), 1);
        // The separator is part of the match, so that alias a isn't taken for all.
        const bool there = std::any_of(found.cbegin(), found.cend(), [&](const QString &f) {
            return f.startsWith(alias + QLatin1String(": ")) && f.contains(text);
        });
        QVERIFY2(there, qPrintable(words + QLatin1String("\nfound:\n") + found.join(QLatin1Char('\n'))));
    }
}

// A chain far past the nesting limit, and a fan-out of 2^20 mailboxes,
// end: each name is taken once a level.
void TestExpansion::deepAndWideFilesStayBounded()
{
    QByteArray text;
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("d%1: d%2, ann\n").arg(i).arg(i + 1).toUtf8();
    // A binary tree: f1_1 names f2_2 and f2_3. Levels 0 to 19 are aliases, and the 2^20 names of
    // level 20 are defined nowhere.
    for (int level = 0; level < 20; ++level) {
        for (int i = 0; i < (1 << level); ++i)
            text += QStringLiteral("f%1_%2: f%3_%4, f%3_%5\n").arg(level).arg(i).arg(level + 1).arg(2 * i).arg(2 * i + 1).toUtf8();
    }
    Expansion ours(text, root);
    ours.site.usersKnown = false; // the leaves are mailboxes
    // The last alias followed is d24, 24 steps from d0. The two names it holds, d25 and ann, are
    // 25 steps away, and each gives a bounce.
    const FinalTargets deep = ours.expansion->expand("d0");
    // ann is a mailbox once, and as deep as d25 too deep.
    QCOMPARE(deep.size(), 3);
    QCOMPARE(deep.at(1).text, QStringLiteral("5.4.6 alias database loop for d25"));
    QCOMPARE(deep.at(2).text, QStringLiteral("5.4.6 alias database loop for ann"));
    const FinalTargets wide = ours.expansion->expand("f0_0");
    QCOMPARE(wide.size(), 1 << 20);
    QVERIFY(std::all_of(wide.cbegin(), wide.cend(), [](const FinalTarget &t) { return t.kind == FinalTarget::Mailbox; }));
    // One alias for each level from 0 to 19; the mailbox itself isn't part of the path.
    QCOMPARE(wide.last().via.size(), 20);
    const QVector<DeliveryProblem> problems = DeliveryChecks(*ours.graph, *ours.expansion, ours.site).run();
    // The single warning is for the chain d0 to d9999. The tree is only 20 aliases deep, and its
    // unknown leaves aren't reported while the users aren't known.
    QCOMPARE(problems.size(), 1);
    QVERIFY(problems.first().text.contains(QLatin1String("passes through 10000 aliases")));
}

// The program end to end: the formats, the rows to edit, the exit codes.
void TestExpansion::commandLine()
{
    const QString dir = temporary.path();
    QVERIFY(writeFile(dir + QStringLiteral("/aliases"),
                      "all: ops, x@remote.example\nops: oncall, \"|/usr/bin/pager\"\noncall: ann, zed\n"));
    // In the passwd format. zed is missing, so he bounces below.
    QVERIFY(writeFile(dir + QStringLiteral("/users"), "root:x:0:0::/root:/bin/sh\nann:x:1000:1000::/home/ann:/bin/sh\n"));
    QVERIFY(writeFile(dir + QStringLiteral("/table.csv"),
                      "R,@staff,ann,bob\nA,all,@staff,carol\nA,ops,ann\nA,other,bob\n"));
    // Returns the exit code. The working directory lets the arguments use bare file names, and
    // makes "aliases" the file read when none is named. out must be given; err may be left out.
    const auto quillet = [&](const QStringList &args, QByteArray *out, QByteArray *err = nullptr) {
        QProcess process;
        process.setWorkingDirectory(dir);
        process.start(QStringLiteral(QUILLET_EXECUTABLE), args);
        process.waitForFinished(60000);
        *out = process.readAllStandardOutput();
        if (err)
            *err = process.readAllStandardError();
        return process.exitCode();
    };
    const QStringList site{ "--users", "users", "--domain", "example.org" };
    QByteArray out, err;
    QCOMPARE(quillet(QStringList{ "--who", "all" } + site, &out), 0);
    // Kind, target and path are divided by tabs, and the aliases of the path by ">".
    QCOMPARE(out, QByteArray("address\tx@remote.example\tall\ncommand\t/usr/bin/pager\tall>ops\n"
                             "mailbox\tann\tall>ops>oncall\nbounce\t5.1.1 unknown user: \"zed\"\tall>ops>oncall\n"));
    // A name that is no alias gives exit code 1, with the reason on standard error.
    QCOMPARE(quillet(QStringList{ "--who", "nobody" } + site, &out, &err), 1);
    QVERIFY2(err.contains("\"nobody\" is no alias in aliases"), err.constData());
    QCOMPARE(quillet(QStringList{ "--where", "ann" } + site, &out), 0);
    QCOMPARE(out, QByteArray("all\tall>ops>oncall\nops\tops>oncall\noncall\toncall\n"));
    // With a table: the aliases it makes, then the rows to edit.
    QCOMPARE(quillet(QStringList{ "--where", "ann", "-r", "table.csv" } + site, &out), 0);
    QCOMPARE(out, QByteArray("all\tall\nops\tops\nCSV line 1\tR @staff\nCSV line 3\tA ops\n"));
    // The same answers as one JSON document each.
    QCOMPARE(quillet(QStringList{ "--who", "all", "--json" } + site, &out), 0);
    const QJsonObject who = QJsonDocument::fromJson(out).object();
    QCOMPARE(who.value(QStringLiteral("version")).toInt(), 1);
    QCOMPARE(who.value(QStringLiteral("who")).toString(), QStringLiteral("all"));
    const QJsonArray targets = who.value(QStringLiteral("targets")).toArray();
    QCOMPARE(targets.size(), 4);
    // Index 2 is the mailbox, as in the text output, with the path as an array instead of a joined
    // string.
    QCOMPARE(targets.at(2).toObject(),
             QJsonObject({ { "kind", "mailbox" }, { "target", "ann" }, { "via", QJsonArray{ "all", "ops", "oncall" } } }));
    QCOMPARE(quillet(QStringList{ "--where", "ann", "-r", "table.csv", "--json" } + site, &out), 0);
    const QJsonObject where = QJsonDocument::fromJson(out).object();
    QCOMPARE(where.value(QStringLiteral("aliases")).toArray().size(), 2);
    QCOMPARE(where.value(QStringLiteral("rows")).toArray().at(0).toObject(),
             QJsonObject({ { "row", "CSV line 1" }, { "kind", "R" }, { "name", "@staff" } }));
    // The whole-file checks of a file alone: a warning names the line.
    QCOMPARE(quillet(QStringList{ "--check", "-o", "aliases" } + site, &out, &err), 2);
    QCOMPARE(out, QByteArray("aliases: aliases 3, warnings 1\n"));
    QVERIFY2(err.contains("aliases, line 3: the alias oncall names zed"), err.constData());
    // Asking who and writing don't go together: exit code 2, and no database file appears.
    QCOMPARE(quillet(QStringList{ "--who", "all", "-w" }, &out, &err), 2);
    // Nothing was written.
    QVERIFY(!QFile::exists(dir + QStringLiteral("/aliases.db")));
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestExpansion)
#include "tst_expansion.moc"
