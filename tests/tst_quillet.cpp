// Runs the real quillet program, as a mail administrator's script would.
#include "testsupport.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

class TestQuillet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void convertsExampleTable_data();
    void convertsExampleTable();
    void failuresExitOneAndKeepOldFile_data();
    void failuresExitOneAndKeepOldFile();
    void answersWithoutWindow_data();
    void answersWithoutWindow();
    void usageErrors_data();
    void usageErrors();
    void quietBatchRun();
    void refusesToWipe_data();
    void refusesToWipe();
    void crLineEnds();

private:
    struct Run
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    Run run(const QStringList &args, const QProcessEnvironment &env, const QString &shellPrefix = QString());
    QProcessEnvironment environment(bool display) const;

    QScopedPointer<QTemporaryDir> dir;
};

static const QString exampleTable = QStringLiteral(QUILLET_SOURCE_DIR "/examples/staff.csv");
static const QByteArray oldAliases = "# the old aliases file\npostmaster:\troot\n";

void TestQuillet::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

QProcessEnvironment TestQuillet::environment(bool display) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QLatin1String(name));
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

TestQuillet::Run TestQuillet::run(const QStringList &args, const QProcessEnvironment &env,
                                  const QString &shellPrefix)
{
    QProcess process;
    process.setWorkingDirectory(dir->path());
    process.setProcessEnvironment(env);
    if (shellPrefix.isEmpty()) {
        process.start(QStringLiteral(QUILLET_EXECUTABLE), args);
    } else {
        // The arguments here are the test's own, with no shell characters.
        process.start(QStringLiteral("/bin/sh"),
                      { QStringLiteral("-c"), shellPrefix + QLatin1Char(' ')
                                + QStringLiteral(QUILLET_EXECUTABLE) + QLatin1Char(' ') + args.join(QLatin1Char(' ')) });
    }
    Run result;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void TestQuillet::convertsExampleTable_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("display");

    QTest::newRow("-r -w -x") << QStringList{ "-r", exampleTable, "-w", "-x" } << true;
    QTest::newRow("-x -w -r: same order of actions") << QStringList{ "-x", "-w", "-r", exampleTable } << true;
    QTest::newRow("no display at all") << QStringList{ "-r", exampleTable, "-w", "-x" } << false;
}

void TestQuillet::convertsExampleTable()
{
    QFETCH(QStringList, args);
    QFETCH(bool, display);
    QVERIFY(writeFile(dir->filePath(QStringLiteral("aliases")), oldAliases));

    const Run result = run(args, environment(display));
    QVERIFY2(result.exitCode == 0, result.err.constData());

    const QByteArray written = readFile(dir->filePath(QStringLiteral("aliases")));
    QList<QByteArray> lines = written.split('\n');
    QVERIFY(lines.size() > 5);
    QCOMPARE(lines.at(0), QByteArray("#"));
    QCOMPARE(lines.at(1), QByteArray("#aliases made by quillet"));
    QCOMPARE(lines.at(2), "#   from " + exampleTable.toUtf8());
    QVERIFY(QRegularExpression(QStringLiteral("^#   on   \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(QString::fromLatin1(lines.at(3))).hasMatch());
    QCOMPARE(lines.at(4), QByteArray("#"));
    const QByteArray body = written.mid(written.indexOf("\n#\n") + 3);
    QCOMPARE(body, readFile(QStringLiteral(QUILLET_SOURCE_DIR "/tests/expected/staff.aliases")));
}

void TestQuillet::failuresExitOneAndKeepOldFile_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("shellPrefix");
    QTest::addColumn<bool>("aliasesIsDirectory");
    QTest::addColumn<bool>("readOnlyDirectory");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing CSV file") << QByteArray() << QString() << false << false
                                      << "quillet: Can't open missing.csv as a CSV file to read.\n";
    QTest::newRow("semicolon export gives no alias") << QByteArray("A;bob;ann\nA;carl;dan\n") << QString() << false << false
                                                     << "\"aliases\" was not written: the table table.csv gave no alias line.";
    QTest::newRow("rules never settle") << QByteArray("R,x,y\nR,y,x\nA,n,x\n") << QString() << false << false
                                        << "Rule \"y\" from CSV line 2 never settles";
    QTest::newRow("aliases is a directory") << QByteArray("A,n,m\n") << QString() << true << false
                                            << "\"aliases\" was not written: it is not a regular file";
#ifdef Q_OS_UNIX
    // Writes past 1 KiB fail, as on a full disk.
    QByteArray big;
    for (int i = 0; i < 200; ++i)
        big += "A,list" + QByteArray::number(i) + ",member@example.org\n";
    QTest::newRow("write fails midway") << big << "trap '' XFSZ; ulimit -f 1; exec" << false << false
                                        << "\"aliases\" was not written: a write failed";
    // Root writes anywhere, so it runs the program as nobody.
    QTest::newRow("read-only directory") << QByteArray("A,n,m\n")
                                         << (geteuid() == 0 ? "exec setpriv --reuid=65534 --regid=65534 --clear-groups"
                                                            : "exec")
                                         << false << true << "\"aliases\" was not written: can't open it to write";
#endif
}

void TestQuillet::failuresExitOneAndKeepOldFile()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, shellPrefix);
    QFETCH(bool, aliasesIsDirectory);
    QFETCH(bool, readOnlyDirectory);
    QFETCH(QString, reason);

    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    if (aliasesIsDirectory)
        QVERIFY(QDir().mkdir(aliases));
    else
        QVERIFY(writeFile(aliases, oldAliases));
    const QString table = csv.isEmpty() ? QStringLiteral("missing.csv") : QStringLiteral("table.csv");
    if (!csv.isEmpty())
        QVERIFY(writeFile(dir->filePath(table), csv));

    // Readable by all, so that nobody can reach the table; writable by none.
    if (readOnlyDirectory)
        QVERIFY(QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const Run result = run({ QStringLiteral("-r"), table, QStringLiteral("-w"), QStringLiteral("-x") },
                           environment(false), shellPrefix);
    if (readOnlyDirectory)
        QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(reason.toUtf8()), result.err.constData());
    if (aliasesIsDirectory)
        QVERIFY(QFileInfo(aliases).isDir());
    else
        QCOMPARE(readFile(aliases), oldAliases);
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             csv.isEmpty() ? 1 : 2);
}

void TestQuillet::answersWithoutWindow_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");

    QTest::newRow("--help") << "--help" << "Usage: quillet [-r FILE] [-w] [-o FILE] [--check] [-x]\n";
    QTest::newRow("--version") << "--version" << "quillet " QUILLET_VERSION "\n";
}

void TestQuillet::answersWithoutWindow()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    // No display and no -x: building a window would fail.
    const Run result = run({ option }, environment(false));
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.startsWith(expected.toUtf8()), result.out.constData());
    QCOMPARE(result.err, QByteArray());
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("aliases"))));
}

// A command line that can't be run does nothing at all, not even a part.
void TestQuillet::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("problem");

    QTest::newRow("-W for -w") << QStringList{ "-r", "table.csv", "-W", "-x" } << "unknown option -W";
    QTest::newRow("-R for -r") << QStringList{ "-R", "table.csv", "-w", "-x" } << "unknown option -R";
    QTest::newRow("-h") << QStringList{ "-h" } << "unknown option -h";
    QTest::newRow("table without -r") << QStringList{ "table.csv" } << "stray argument \"table.csv\"";
    QTest::newRow("word after -w") << QStringList{ "-r", "table.csv", "-w", "now", "-x" }
                                   << "stray argument \"now\" after -w";
    QTest::newRow("second word after -r") << QStringList{ "-r", "table.csv", "other.csv", "-w", "-x" }
                                          << "stray argument \"other.csv\" after -r table.csv";
    QTest::newRow("-r without a file") << QStringList{ "-r", "-w", "-x" } << "-r needs a file name";
    QTest::newRow("-o without a file") << QStringList{ "-r", "table.csv", "-w", "-o", "-x" } << "-o needs a file name";
    QTest::newRow("word after -r -") << QStringList{ "-r", "-", "table.csv", "-w", "-x" }
                                     << "stray argument \"table.csv\" after -r -";
    QTest::newRow("--check and -w") << QStringList{ "--check", "-r", "table.csv", "-w" }
                                    << "--check writes nothing; leave out -w";
    QTest::newRow("--check without a table") << QStringList{ "--check", "-x" } << "--check needs a table: -r FILE";
    QTest::newRow("-o without -w") << QStringList{ "-r", "table.csv", "-o", "other", "-x" } << "-o needs -w or --check";
    QTest::newRow("-o and --output") << QStringList{ "-r", "table.csv", "-w", "-o", "a", "--output", "b", "-x" }
                                     << "-o and --output name the same file; give one of them";
    QTest::newRow("-o in the window") << QStringList{ "-r", "table.csv", "-w", "--output", "other" }
                                      << "-o works only with -x or --check";
    QTest::newRow("-r - in the window") << QStringList{ "-r", "-" } << "-r - (standard input) works only with -x or --check";
}

void TestQuillet::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, problem);
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(aliases, oldAliases));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,n,m\n"));

    // No display: the program must not get as far as a window.
    const Run result = run(args, environment(false));
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(QString::fromLocal8Bit(result.err),
             QStringLiteral("quillet: %1\nUsage: quillet [-r FILE] [-w] [-o FILE] [--check] [-x]\n").arg(problem));
    QCOMPARE(readFile(aliases), oldAliases);
}

// Cron mails whatever a run prints: a clean run prints nothing, with no
// display, no runtime directory and no platform setting; the reasons of a
// failure are printed whatever the logging rules.
void TestQuillet::quietBatchRun()
{
    QProcessEnvironment bare;
    bare.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    const Run clean = run({ "-r", exampleTable, "-w", "-x" }, bare);
    QCOMPARE(clean.exitCode, 0);
    QCOMPARE(clean.out, QByteArray());
    QCOMPARE(clean.err, QByteArray());
    QVERIFY(readFile(dir->filePath(QStringLiteral("aliases"))).contains("postmaster:"));

    bare.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;*.warning=false"));
    const Run missing = run({ "-r", "missing.csv", "-w", "-x" }, bare);
    QCOMPARE(missing.exitCode, 1);
    QCOMPARE(missing.out, QByteArray());
    QCOMPARE(missing.err, QByteArray("quillet: Can't open missing.csv as a CSV file to read.\n"
                                     "quillet: \"aliases\" was not written: the last load failed. The old file is unchanged.\n"));
}

// What would replace a good aliases file with a bare header is refused.
void TestQuillet::refusesToWipe_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");

    QTest::newRow("write without load") << QStringList{ "-w", "-x" } << "no table has been loaded";
    QTest::newRow("table of unknown kinds") << QStringList{ "-r", "table.csv", "-w", "-x" }
                                            << "the table table.csv gave no alias line";
}

void TestQuillet::refusesToWipe()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(aliases, oldAliases));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "X,bob,ann\n\nC,nothing here\n"));

    const Run result = run(args, environment(false));
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(QString::fromLocal8Bit(result.err),
             QStringLiteral("quillet: \"aliases\" was not written: %1. The old file is unchanged.\n").arg(reason));
    QCOMPARE(readFile(aliases), oldAliases);
}

// Older spreadsheets on the Mac end lines with a lone CR; read as one line,
// the whole table would become one alias.
void TestQuillet::crLineEnds()
{
    QVERIFY(writeFile(dir->filePath(QStringLiteral("mac.csv")), "A,a,1\r\rA,b,2,3\rC,end"));
    const Run result = run({ "-r", "mac.csv", "-w", "-x" }, environment(false));
    QCOMPARE(result.exitCode, 0);
    const QByteArray written = readFile(dir->filePath(QStringLiteral("aliases")));
    QVERIFY2(written.endsWith("\n#\na:\t1\n\nb:\t2, 3\n# end \n"), written.constData());
}

QTEST_MAIN(TestQuillet)
#include "tst_quillet.moc"
