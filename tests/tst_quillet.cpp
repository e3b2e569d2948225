// Runs the real quillet program, as a mail administrator's script would.
#include "testsupport.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#endif

// Each test prepares files in a fresh temporary directory, starts the program there with run(),
// and judges it by exit code, by what it printed and by the files left behind. Exit code 0 stands
// for success, 1 for a load or write that failed or would fail, 2 for a command line that can't be
// run or a --check that found warnings. Tests that need root, a second user or a preloaded library
// skip themselves where they can't have it.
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
    void helpFitsOneScreen();
    void usageErrors_data();
    void usageErrors();
    void quietBatchRun();
    void unchangedTableTouchesNothing();
    void refusesToWipe_data();
    void refusesToWipe();
    void crLineEnds();
    void refusesWhatIsNoTable_data();
    void refusesWhatIsNoTable();
    void readsWithOptions_data();
    void readsWithOptions();
    void check_data();
    void check();
    void changeSummary();
    void unreadableOldFile_data();
    void checkJson();
    void checkJsonFailures_data();
    void checkJsonFailures();
    void speaksGerman();
    void unreadableOldFile();
    void outputFile();
    void tableFromPipe();
    void readErrorKeepsOldFile_data();
    void readErrorKeepsOldFile();
    void symbolicLinks_data();
    void symbolicLinks();
    void fileNameWithLineBreak();
    void ownerRule_data();
    void ownerRule();
    void importsAliasesFile();
    void importsWhatListManagersWrite();
    void importsIntoWorkbook_data();
    void importsIntoWorkbook();
    void writeErrorsKeepOldFile_data();
    void writeErrorsKeepOldFile();
    void importWriteErrorsKeepOldTable_data();
    void importWriteErrorsKeepOldTable();
    void importOfFileCutWhileRead();
    void temporaryFileRemovedOnSignal();
    void linkSwapLoop();
    void oldFileSwapLoop_data();
    void oldFileSwapLoop();
    void oldFileSwappedIn_data();
    void oldFileSwappedIn();
    void importOutput_data();
    void importOutput();
    void shortTables_data();
    void shortTables();
    void fileNameBytes();
    void removalGuard_data();
    void removalGuard();
    void rebuildsTheMap();

private:
    // What one run left behind. The exit code stays -1, with both outputs empty, when the program
    // didn't start, was ended by a signal or took longer than run() waits, so a comparison with 0,
    // 1 or 2 fails in these cases too.
    struct Run
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    Run run(const QStringList &args, const QProcessEnvironment &env, const QString &shellPrefix = QString(),
            const QByteArray &input = QByteArray());
    QProcessEnvironment environment(bool display) const;
    QMap<QString, QByteArray> snapshot() const;

    // The working directory of the program under test. init() puts a new one here for each test,
    // and the destructor of the old one removes its files.
    QScopedPointer<QTemporaryDir> dir;
};

// The program runs inside the temporary directory, where a relative path to the example would be
// looked up, hence the path from the source directory.
static const QString exampleTable = QStringLiteral(QUILLET_SOURCE_DIR "/examples/staff.csv");
// Stands in the output's place before many runs; finding these exact bytes afterwards shows that a
// refused or failed write didn't touch the file. It holds a single alias, so a table without
// postmaster removes just one, well within the 10 removals allowed by default, and the guard
// tested in removalGuard() doesn't get in the way.
static const QByteArray oldAliases = "# the old aliases file\npostmaster:\troot\n";

#ifdef Q_OS_UNIX
// Root can write anywhere and follow any link, so what only holds for
// other users runs as nobody.
static const QString asNobody = QStringLiteral("exec setpriv --reuid=65534 --regid=65534 --clear-groups");
// The same number as in the setpriv command above; the two must agree, since files are given to
// this user here and the program is then run as that one.
static const uid_t nobody = 65534;

// The mask keeps the permission bits with set-user, set-group and sticky, and drops the file type.
// stat() follows links, so for a link this is the mode of its target. A failure gives 0, which the
// tests can tell from a real mode because the modes they expect aren't 0.
static mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}
#endif

static QByteArray tableOfSize(int aliases)
{
    QByteArray csv;
    for (int i = 0; i < aliases; ++i)
        csv += "A,list" + QByteArray::number(i) + ",member" + QByteArray::number(i) + "@example.org\n";
    return csv;
}

// Qt Test calls this before each test function, and before each data row of one, so no row sees
// the files of another.
void TestQuillet::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

// Starts from the caller's environment, so that PATH and the like still work, and takes out what
// would give the program a display or a language. With display false no platform is set at all: a
// run that tried to open a window would fail, which is how the tests notice one. With true the
// offscreen platform stands in for a screen.
QProcessEnvironment TestQuillet::environment(bool display) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE" })
        env.remove(QLatin1String(name));
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // LC_ALL overrides the other locale variables, so messages are in English and both file names
    // and written aliases are in UTF-8, whatever the machine's own locale. Expected bytes such as
    // c3 a9 for é depend on it.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

// Every file below the test's directory with its content (directories,
// links and special files by their kind).
QMap<QString, QByteArray> TestQuillet::snapshot() const
{
    QMap<QString, QByteArray> files;
    // Hidden brings in temporary files whose names begin with a dot, System the pipes, devices and
    // dangling links. Links to directories aren't entered, as FollowSymlinks isn't set.
    QDirIterator it(dir->path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The link is asked about first, since isDir() and isFile() answer for the target of a
        // link. Keys are full paths, so comparing two snapshots finds files added, removed and
        // changed in content; owners, modes and times aren't part of it.
        files.insert(info.filePath(), info.isSymLink() ? "link to " + info.symLinkTarget().toUtf8()
                                      : info.isDir()   ? QByteArray("directory")
                                      : !info.isFile() ? QByteArray("special file") // a pipe would block
                                                       : readFile(info.filePath()));
    }
    return files;
}

// Starts the program directly, or through the shell when a prefix is given, and waits for its end.
// The prefix stands right before the program's path, so it may be a wrapper such as exec setpriv,
// a limit followed by a semicolon or exec, or the left side of a pipeline. In a pipeline the shell
// returns the status of the last command, which is the program.
TestQuillet::Run TestQuillet::run(const QStringList &args, const QProcessEnvironment &env,
                                  const QString &shellPrefix, const QByteArray &input)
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
    // A pipe, as from another program.
    process.write(input);
    // Without the end of input a run with -r - would wait for more of the table until the time
    // limit below.
    process.closeWriteChannel();
    Run result;
    // A program that hangs is given up after 30 seconds and killed when process is destroyed.
    // Returning the untouched result leaves -1 as its exit code, so callers need no separate check
    // for a hang or a crash.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// The rows differ in the order of the options and in having a display, and expect the same file:
// the order on the command line doesn't set the order of loading and writing, and with -x no
// display is needed.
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
    // The time of the run can't be known beforehand, so just its shape is checked, as in
    // 2024/01/31 09:05:00.
    QVERIFY(QRegularExpression(QStringLiteral("^#   on   \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(QString::fromLatin1(lines.at(3))).hasMatch());
    QCOMPARE(lines.at(4), QByteArray("#"));
    const QByteArray body = written.mid(written.indexOf("\n#\n") + 3);
    QCOMPARE(body, readFile(QStringLiteral(QUILLET_SOURCE_DIR "/tests/expected/staff.aliases")));
}

void TestQuillet::failuresExitOneAndKeepOldFile_data()
{
    // An empty csv means that no table is made and missing.csv is named instead. reason is looked
    // for inside the error output, not compared with all of it, so two rows can use one table and
    // check a message each.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("shellPrefix");
    QTest::addColumn<bool>("aliasesIsDirectory");
    QTest::addColumn<bool>("readOnlyDirectory");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("checkCode"); // of --check with the same table and folder

    QTest::newRow("missing CSV file") << QByteArray() << QString() << false << false
                                      << "quillet: Can't open missing.csv as a CSV file to read.\n" << 1;
    QTest::newRow("semicolon export gives no alias") << QByteArray("A;bob;ann\nA;carl;dan\n") << QString() << false << false
                                                     << "\"aliases\" was not written: the table table.csv gave no alias line." << 1;
    QTest::newRow("semicolon export names the option") << QByteArray("A;bob;ann\nA;carl;dan\n") << QString() << false << false
                                                       << "quillet: warning: CSV line 1: the row kind \"A;bob;ann\" is none of "
                                                          "R, A, C; the row gives nothing. The table looks separated by "
                                                          "\";\": read it with --separator ';'.\n" << 1;
    // x turns into y and y back into x, so replacing the member of n comes to no end; the load has
    // to give up with a message that names a rule and its CSV line.
    QTest::newRow("rules never settle") << QByteArray("R,x,y\nR,y,x\nA,n,x\n") << QString() << false << false
                                        << "Rule \"y\" from CSV line 2 never settles" << 1;
    QTest::newRow("aliases is a directory") << QByteArray("A,n,m\n") << QString() << true << false
                                            << "\"aliases\" was not written: it is not a regular file" << 1;
#ifdef Q_OS_UNIX
    // Writes past 1 KiB fail, as on a full disk.
    QByteArray big;
    // Each row takes 27 to 29 bytes, together 5690, and the aliases made of them are about as
    // long, so the file limit of the next row is hit after the write has begun.
    for (int i = 0; i < 200; ++i)
        big += "A,list" + QByteArray::number(i) + ",member@example.org\n";
    // Going over the file size limit raises SIGXFSZ, which would end the program. An ignored
    // signal stays ignored across exec, so the write returns an error instead, as it does on a
    // full disk. --check writes no file and can't foresee this, hence its expected exit code of 0.
    QTest::newRow("write fails midway") << big << "trap '' XFSZ; ulimit -f 1; exec" << false << false
                                        << "\"aliases\" was not written: a write failed" << 0;
    // Root writes anywhere, so it runs the program as nobody.
    QTest::newRow("read-only directory") << QByteArray("A,n,m\n")
                                         << (geteuid() == 0 ? "exec setpriv --reuid=65534 --regid=65534 --clear-groups"
                                                            : "exec")
                                         << false << true << "\"aliases\" was not written: can't make a file in its folder" << 1;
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
    // --check tells of the same refusal, but of none it can't foresee.
    QFETCH(int, checkCode);
    // Has to run while the directory is still read-only, because it is expected to report that
    // very state. It gets the same prefix as the write, so both runs have the same user and the
    // same limits.
    const Run checked = run({ QStringLiteral("--check"), QStringLiteral("-r"), table }, environment(false), shellPrefix);
    // Done before the checks below: a failed check returns from the test at once, and the
    // temporary directory could then not be emptied.
    if (readOnlyDirectory)
        QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(reason.toUtf8()), result.err.constData());
    QVERIFY2(checked.exitCode == checkCode, checked.err.constData());
    if (readOnlyDirectory)
        QVERIFY2(checked.err.contains("quillet: -w would not write \"aliases\": its folder "), checked.err.constData());
    if (aliasesIsDirectory)
        QVERIFY(QFileInfo(aliases).isDir());
    else
        QCOMPARE(readFile(aliases), oldAliases);
    // What remains is the old output and, where a row has one, the table. One entry more would be
    // a temporary file left behind.
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             csv.isEmpty() ? 1 : 2);
}

void TestQuillet::answersWithoutWindow_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");

    QTest::newRow("--help") << "--help" << "Usage: quillet [-r FILE] [-w] [-o FILE] [--check] [-x] [--encoding NAME] [--separator C]\n";
    QTest::newRow("--version") << "--version" << "quillet " QUILLET_VERSION "\n";
}

// Just the beginning of the output is compared, so the lines after the usage may change without
// touching this test. Error output has to be empty, and no aliases file may appear.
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

// --help names every option and fits a terminal of 24 lines of 80
// columns; the man page carries the rest.
void TestQuillet::helpFitsOneScreen()
{
    const Run result = run({ QStringLiteral("--help") }, environment(false));
    QCOMPARE(result.exitCode, 0);
    const QString help = QString::fromUtf8(result.out);
    int screenLines = 0;
    // A line wider than the screen wraps, so its length is rounded up to whole screen lines: 80
    // characters take (80 + 79) / 80 = 1, and 81 take 2. Empty lines are left out of this loop and
    // added after it, through the pairs of line ends.
    for (const QString &line : help.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        screenLines += (line.size() + 79) / 80;
    screenLines += help.count(QStringLiteral("\n\n"));
    QVERIFY2(screenLines <= 23, qPrintable(help)); // and the prompt after it
    for (const char *option : { "-r", "-w", "-o", "--output", "--check", "-x", "--import", "--factor", "--encoding",
                                "--separator", "--max-removed", "--max-changed", "--help", "--version" })
        QVERIFY2(help.contains(QLatin1String(option)), option);
    QVERIFY(help.contains(QLatin1String("see quillet(1)")));
}

// A command line that can't be run does nothing at all, not even a part.
void TestQuillet::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("problem");

    // Option names go by case: -W isn't read as -w, even though a store such as OptionStore would
    // find a value under either spelling. Taking it for something else, or passing over it, would
    // run a command that wasn't asked for.
    QTest::newRow("-W for -w") << QStringList{ "-r", "table.csv", "-W", "-x" } << "unknown option -W";
    QTest::newRow("-R for -r") << QStringList{ "-R", "table.csv", "-w", "-x" } << "unknown option -R";
    QTest::newRow("-h") << QStringList{ "-h" } << "unknown option -h";
    QTest::newRow("table without -r") << QStringList{ "table.csv" } << "stray argument \"table.csv\"";
    // The message names the option before the stray word, and with -r its file as well, as in the
    // next row: after -r table.csv. A word that belongs to no option thus shows where it was
    // found.
    QTest::newRow("word after -w") << QStringList{ "-r", "table.csv", "-w", "now", "-x" }
                                   << "stray argument \"now\" after -w";
    QTest::newRow("second word after -r") << QStringList{ "-r", "table.csv", "other.csv", "-w", "-x" }
                                          << "stray argument \"other.csv\" after -r table.csv";
    QTest::newRow("-r without a file") << QStringList{ "-r", "-w", "-x" } << "-r needs a file name";
    QTest::newRow("--check -r without a file") << QStringList{ "--check", "-r" } << "-r needs a file name";
    QTest::newRow("-r twice") << QStringList{ "-r", "table.csv", "-r", "other.csv", "-w", "-x" } << "-r is given twice";
    QTest::newRow("--encoding without a name") << QStringList{ "-r", "table.csv", "--encoding", "-x" }
                                               << "--encoding needs an encoding name";
    QTest::newRow("unknown encoding") << QStringList{ "-r", "table.csv", "--encoding", "klingon", "-x" }
                                      << "unknown encoding \"klingon\"";
    QTest::newRow("separator word") << QStringList{ "-r", "table.csv", "--separator", "semicolon", "-x" }
                                    << "--separator takes one character or \"tab\", not \"semicolon\"";
    QTest::newRow("-o without a file") << QStringList{ "-r", "table.csv", "-w", "-o", "-x" } << "-o needs a file name";
    QTest::newRow("--max-removed word") << QStringList{ "-r", "table.csv", "-w", "-x", "--max-removed", "many" }
                                        << "--max-removed takes a number of aliases, a share (5%) or \"all\", not \"many\"";
    // A share may not go beyond 100%. The message for a number out of range is the same as for a
    // word that is no number, and quotes the argument as it was given.
    QTest::newRow("--max-removed over 100%") << QStringList{ "-r", "table.csv", "-w", "-x", "--max-removed", "150%" }
                                             << "--max-removed takes a number of aliases, a share (5%) or \"all\", not \"150%\"";
    // A limit on removals means something when a file is written or a write is foretold. Here the
    // table would just be loaded, so the option is refused rather than passed over.
    QTest::newRow("--max-removed without a write") << QStringList{ "-r", "table.csv", "-x", "--max-removed", "5" }
                                                   << "--max-removed needs -w or --check";
    QTest::newRow("--max-changed over 100%") << QStringList{ "-r", "table.csv", "-w", "-x", "--max-changed", "101%" }
                                             << "--max-changed takes a number of aliases, a share (5%) or \"all\", not \"101%\"";
    QTest::newRow("--max-changed without a write") << QStringList{ "-r", "table.csv", "-x", "--max-changed", "all" }
                                                   << "--max-changed needs -w or --check";
    QTest::newRow("word after -r -") << QStringList{ "-r", "-", "table.csv", "-w", "-x" }
                                     << "stray argument \"table.csv\" after -r -";
    QTest::newRow("--check and -w") << QStringList{ "--check", "-r", "table.csv", "-w" }
                                    << "--check writes nothing; leave out -w";
    QTest::newRow("--factor without --import") << QStringList{ "--factor", "-r", "table.csv", "-x" }
                                               << "--factor needs --import FILE";
    QTest::newRow("--import and -r") << QStringList{ "--import", "aliases", "-r", "table.csv" }
                                     << "--import makes a table and converts nothing; leave out -r";
    QTest::newRow("--check without a table") << QStringList{ "--check", "-x" } << "--check needs a table (-r FILE) or an aliases file (-o FILE)";
    QTest::newRow("-o without -w") << QStringList{ "-r", "table.csv", "-o", "other", "-x" } << "-o needs -w, --check, --who or --where";
    QTest::newRow("-o and --output") << QStringList{ "-r", "table.csv", "-w", "-o", "a", "--output", "b", "-x" }
                                     << "-o and --output name the same file; give one of them";
    // Without -x and --check the command line asks for the window, which has no use for -o. The
    // refusal must come before a window is built, as the test runs without a display.
    QTest::newRow("-o in the window") << QStringList{ "-r", "table.csv", "-w", "--output", "other" }
                                      << "-o works only with -x or --check";
    QTest::newRow("-r - in the window") << QStringList{ "-r", "-" } << "-r - (standard input) works only with -x or --check";
    QTest::newRow("--sheet without -r") << QStringList{ "--sheet", "Staff", "-x" } << "--sheet needs a workbook: -r FILE";
    QTest::newRow("--sheet in the window") << QStringList{ "-r", "table.csv", "--sheet", "Staff" }
                                           << "--sheet works only with -x or --check";
    QTest::newRow("--sheet with --import") << QStringList{ "--import", "aliases", "--sheet", "Staff" }
                                           << "--import makes a table and converts nothing; leave out --sheet";
}

void TestQuillet::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, problem);
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    // Both files exist and the table is a good one, so a program that carried out even part of a
    // faulty command line would replace the aliases and be noticed below.
    QVERIFY(writeFile(aliases, oldAliases));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,n,m\n"));

    // No display: the program must not get as far as a window.
    const Run result = run(args, environment(false));
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    // The whole error output is compared: one problem and the usage once, with no second message
    // and no trace of a run that went further.
    QCOMPARE(QString::fromLocal8Bit(result.err),
             QStringLiteral("quillet: %1\nUsage: quillet [-r FILE] [-w] [-o FILE] [--check] [-x] [--encoding NAME] [--separator C]\n"
                            "               [--sheet NAME] [--json]\n"
                            "       quillet --import FILE [--factor] [-o FILE]\n").arg(problem));
    QCOMPARE(readFile(aliases), oldAliases);
}

// Cron mails whatever a run prints: a clean run prints nothing, with no
// display, no runtime directory and no platform setting; the reasons of a
// failure are printed whatever the logging rules.
void TestQuillet::quietBatchRun()
{
    // Nothing but PATH, where environment() would bring along the whole environment of the test.
    // That is close to what cron gives its jobs.
    QProcessEnvironment bare;
    bare.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    const Run clean = run({ "-r", exampleTable, "-w", "-x" }, bare);
    QCOMPARE(clean.exitCode, 0);
    QCOMPARE(clean.out, QByteArray());
    QCOMPARE(clean.err, QByteArray());
    QVERIFY(readFile(dir->filePath(QStringLiteral("aliases"))).contains("postmaster:"));

    // Replacing another file that holds other aliases, with a runtime
    // directory and a display that don't exist: still nothing.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("etc")));
    // The old file holds postmaster and gone. Losing gone is one removal, under the default limit,
    // so this write succeeds, and it must do so without a word about the alias that went away.
    QVERIFY(writeFile(dir->filePath(QStringLiteral("etc/aliases")), oldAliases + "gone:\tnobody\n"));
    QProcessEnvironment odd = bare;
    odd.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/nonexistent/runtime"));
    odd.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    const Run replacing = run({ "-r", exampleTable, "-o", "etc/aliases", "-w", "-x" }, odd);
    QCOMPARE(replacing.exitCode, 0);
    QCOMPARE(replacing.out, QByteArray());
    QCOMPARE(replacing.err, QByteArray());
    QVERIFY(!readFile(dir->filePath(QStringLiteral("etc/aliases"))).contains("gone:"));

    // These rules silence the debug and warning output of Qt's logging. The reasons for a failure
    // have to be printed by a way that doesn't depend on it, or a failed job would send no mail.
    bare.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;*.warning=false"));
    const Run missing = run({ "-r", "missing.csv", "-w", "-x" }, bare);
    QCOMPARE(missing.exitCode, 1);
    QCOMPARE(missing.out, QByteArray());
    QCOMPARE(missing.err, QByteArray("quillet: Can't open missing.csv as a CSV file to read.\n"
                                     "quillet: \"aliases\" was not written: the last load failed. The old file is unchanged.\n"));
}

// The hourly run of an unchanged table leaves the aliases file as it is,
// so that the README's cron line rebuilds the mail system's map only after
// a real change.
void TestQuillet::unchangedTableTouchesNothing()
{
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    const QString map = dir->filePath(QStringLiteral("aliases.db"));
    // The file has to be open for setFileTime() to work, and ReadWrite keeps its content. A
    // failure to open or to set the time comes back as false and is checked by the caller.
    const auto setTime = [](const QString &path, int year) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite)
                && file.setFileTime(QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC), QFileDevice::FileModificationTime);
    };
    // After a successful run the map counts as fresh if aliases is older than aliases.db.
    // Otherwise, and also while there is no map yet, the line prints rebuilt and touches the map.
    // The word therefore appears exactly when a real job would rebuild.
    const QString cronLine = QStringLiteral("%1 -r t.csv -w -x && { [ aliases -ot aliases.db ] || { echo rebuilt; touch aliases.db; }; }")
                                     .arg(QStringLiteral(QUILLET_EXECUTABLE));
    // Gives back the standard output of the shell, with that of the program in it, so an empty
    // result shows both that nothing was rebuilt and that the program printed nothing there. A
    // timeout or a bad exit code gives failed, which matches neither expected output.
    const auto hourlyRun = [&] {
        QProcess shell;
        shell.setWorkingDirectory(dir->path());
        shell.setProcessEnvironment(environment(false));
        shell.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), cronLine });
        return shell.waitForFinished(30000) && shell.exitCode() == 0 ? shell.readAll() : QByteArray("failed");
    };

    QVERIFY(writeFile(dir->filePath(QStringLiteral("t.csv")), "R,staff,ann,bob\nA,sales,staff\nA,admin,root\n"));
    QCOMPARE(hourlyRun(), QByteArray("rebuilt\n"));
    const QByteArray written = readFile(aliases);
    // Both times are set years back, with the map a year newer than the aliases. Had the test kept
    // the real times, two writes within one tick of the file system's clock could look alike. Any
    // rewrite now brings the aliases to the present, newer than the map.
    QVERIFY(setTime(aliases, 2020) && setTime(map, 2021));
    const QDateTime writtenTime = QFileInfo(aliases).lastModified();

    // Nothing printed, nothing rebuilt: the same bytes and time (the
    // header's date is the first run's).
    QCOMPARE(hourlyRun(), QByteArray());
    QCOMPARE(readFile(aliases), written);
    QCOMPARE(QFileInfo(aliases).lastModified(), writtenTime);
    // The listing is in order of name, like the expected list, and shows hidden files too, so a
    // temporary file of the second run would be found here.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({ "aliases", "aliases.db", "t.csv" }));

    // One member of the rule changes from bob to carl. That reaches sales through staff, so the
    // file is rewritten, its time passes the map's, and the cron line rebuilds.
    QVERIFY(writeFile(dir->filePath(QStringLiteral("t.csv")), "R,staff,ann,carl\nA,sales,staff\nA,admin,root\n"));
    QCOMPARE(hourlyRun(), QByteArray("rebuilt\n"));
    QVERIFY(readFile(aliases).endsWith("sales:\tann, carl\nadmin:\troot\n"));
}

// What would replace a good aliases file with a bare header is refused.
void TestQuillet::refusesToWipe_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("warnings");
    QTest::addColumn<QString>("reason");

    // -w without -r: no table has been read, so there is nothing to write. The reason differs from
    // that of a table that was read but gave no alias.
    QTest::newRow("write without load") << QStringList{ "-w", "-x" } << "" << "no table has been loaded";
    QTest::newRow("table of unknown kinds")
            << QStringList{ "-r", "table.csv", "-w", "-x" }
            << "quillet: warning: CSV line 1: the row kind \"X\" is none of R, A, C; the row gives nothing.\n"
            << "the table table.csv gave no alias line";
}

void TestQuillet::refusesToWipe()
{
    QFETCH(QStringList, args);
    QFETCH(QString, warnings);
    QFETCH(QString, reason);
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(aliases, oldAliases));
    // One row of an unknown kind, one empty line and one comment. The comment would give a line in
    // the output, yet not an alias, and a file of comments alone still counts as wiping the old
    // one.
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "X,bob,ann\n\nC,nothing here\n"));

    const Run result = run(args, environment(false));
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(QString::fromLocal8Bit(result.err),
             warnings + QStringLiteral("quillet: \"aliases\" was not written: %1. The old file is unchanged.\n").arg(reason));
    QCOMPARE(readFile(aliases), oldAliases);
}

// Older spreadsheets on the Mac end lines with a lone CR; read as one line,
// the whole table would become one alias.
void TestQuillet::crLineEnds()
{
    // Four rows: an alias, an empty row between two CRs, a second alias and a comment. The empty
    // row comes out as the empty line between a and b. A last row without a line end draws a
    // warning at most, so the exit code stays 0.
    QVERIFY(writeFile(dir->filePath(QStringLiteral("mac.csv")), "A,a,1\r\rA,b,2,3\rC,end"));
    const Run result = run({ "-r", "mac.csv", "-w", "-x" }, environment(false));
    QCOMPARE(result.exitCode, 0);
    const QByteArray written = readFile(dir->filePath(QStringLiteral("aliases")));
    QVERIFY2(written.endsWith("\n#\na:\t1\n\nb:\t2, 3\n# end \n"), written.constData());
}

// What is no text table, or too large to be one, fails the load with one
// message, within seconds, and leaves the old file as it was.
void TestQuillet::refusesWhatIsNoTable_data()
{
    // A row gives its input in one of three ways: csv holds the table's bytes, sparseSize makes a
    // large file of that size, or both are unset and table names something outside the test's
    // directory, which is then read as it is.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<qint64>("sparseSize");
    QTest::addColumn<QString>("shellPrefix");
    QTest::addColumn<QString>("reason");

    // The length is passed along because the text holds a NUL, where a plain C string would end.
    // Columns count from 1: on the second line A , n a take 1 to 4, and the NUL is in column 5.
    QTest::newRow("NUL") << "table.csv" << QByteArray("A,a,b\nA,na\0me,x\n", 17) << qint64(0) << QString()
                         << "quillet: Can't read table.csv: CSV line 2, column 5 holds the control character U+0000. "
                            "Not a text table?\n";
    // The byte e9 is é in Windows-1252, but in UTF-8 it must be followed by two more bytes of the
    // same character, and @ isn't one. A,cafe, takes columns 1 to 7 and caf 8 to 10, so the
    // message names column 11.
    QTest::newRow("Windows-1252 under UTF-8")
            << "table.csv" << QByteArray("A,cafe,caf\xe9@example.org\n") << qint64(0) << QString()
            << "quillet: Can't read table.csv: CSV line 1, column 11 holds bytes that are not valid UTF-8 (the "
               "locale's encoding). Give the table's encoding with --encoding NAME (for example --encoding "
               "windows-1252), or save the table as UTF-8.\n";
    // 2 << 30 is 2147483648 bytes, twice the limit. The refusal must come from the size, since the
    // file has no text to complain about in the expected message.
    QTest::newRow("2 GB file") << "table.csv" << QByteArray() << (qint64(2) << 30) << QString()
                               << "quillet: Can't read table.csv: the table is larger than 1 GiB, the limit for a "
                                  "table.\n";
#ifdef Q_OS_UNIX
    // An ELF program begins with the byte 7f, itself a control character, so the load already
    // stops at the first column of the first line.
    QTest::newRow("a program") << "/bin/ls" << QByteArray() << qint64(0) << QString()
                               << "quillet: Can't read /bin/ls: CSV line 1, column 1 holds the control character "
                                  "U+007F. Not a text table?\n";
    QTest::newRow("/dev/zero") << "/dev/zero" << QByteArray() << qint64(0) << QString()
                               << "quillet: Can't read /dev/zero: CSV line 1, column 1 holds the control character "
                                  "U+0000. Not a text table?\n";
    // tr turns the endless zero bytes into x, so no control character ends the load early and no
    // line end ever comes. The limit of 16777216 characters, 2 to the 24th, has to stop it. When
    // the program closes the pipe, the commands before it end as well.
    QTest::newRow("endless line from a pipe")
            << "/dev/stdin" << QByteArray() << qint64(0) << "tr '\\000' x </dev/zero |"
            << "quillet: Can't read /dev/stdin: CSV line 1 is longer than 16777216 characters, the limit for a line. "
               "Not a text table?\n";
    // yes with an empty word prints empty lines without end. Each is far from the line limit, so
    // it is the number of rows, 33554432 or 2 to the 25th, that stops the load.
    QTest::newRow("endless newlines from a pipe")
            << "/dev/stdin" << QByteArray() << qint64(0) << "yes '' |"
            << "quillet: Can't read /dev/stdin: the table has more than 33554432 rows, the limit for a table.\n";
    // A table that fits the limits but not the memory the process may take.
    QByteArray wide = "A,n";
    // These members make one line of about 12.4 million characters. That is below the limit of
    // 16777216 for a line, so the load isn't refused for its length and really gets to the point
    // where memory runs out.
    for (int i = 0; i < 1500000; ++i)
        wide += ",m" + QByteArray::number(i);
    // ulimit -v counts in KiB, so the process may take about 195 MiB of address space. Running out
    // has to end in a message and exit code 1, with the old file kept, not in a crash.
    QTest::newRow("memory runs out") << "table.csv" << wide << qint64(0) << "ulimit -v 200000;"
                                     << "quillet: Can't load table.csv: memory ran out.\n";
#endif
}

void TestQuillet::refusesWhatIsNoTable()
{
    QFETCH(QString, table);
    QFETCH(QByteArray, csv);
    QFETCH(qint64, sparseSize);
    QFETCH(QString, shellPrefix);
    QFETCH(QString, reason);
#ifdef QUILLET_SANITIZED
    // The sanitizers reserve far more address space than such a limit.
    if (shellPrefix.contains(QLatin1String("ulimit -v")))
        QSKIP("a memory limit leaves no room for the sanitizers");
#endif
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(aliases, oldAliases));
    if (!csv.isEmpty())
        QVERIFY(writeFile(dir->filePath(table), csv));
    // resize() makes a file of this length without writing its content, so 2 GiB cost neither time
    // nor disk space on file systems with sparse files.
    if (sparseSize > 0) {
        QFile sparse(dir->filePath(table));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        QVERIFY(sparse.resize(sparseSize)); // no blocks written
    }

    const Run result = run({ QStringLiteral("-r"), table, QStringLiteral("-w"), QStringLiteral("-x") },
                           environment(false), shellPrefix);
    QCOMPARE(result.exitCode, 1);
    // The whole error output is compared: the reason why the load failed, then what this means for
    // the write. A second message about the same table would fail the test.
    QCOMPARE(QString::fromLocal8Bit(result.err),
             reason + QStringLiteral("quillet: \"aliases\" was not written: the last load failed. The old file is "
                                     "unchanged.\n"));
    QCOMPARE(readFile(aliases), oldAliases);
    // Rows that read from outside the test's directory leave just the aliases file there; the
    // others leave their table as well.
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             csv.isEmpty() && sparseSize == 0 ? 1 : 2);
}

// The table's encoding and separator, and the aliases file in the locale's.
void TestQuillet::readsWithOptions_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("lines");

    // The input has é as the single byte e9, the output as c3 a9: the option concerns the table
    // alone, while the aliases file is in UTF-8, the encoding of the locale that environment()
    // sets.
    QTest::newRow("--encoding windows-1252") << QByteArray("A,cafe,caf\xe9@example.org\n")
                                             << QStringList{ "--encoding", "windows-1252" }
                                             << QByteArray("cafe:\tcaf\xc3\xa9@example.org\n");
    QTest::newRow("--encoding latin1") << QByteArray("A,j\xfcrg,x\n") << QStringList{ "--encoding", "latin1" }
                                       << QByteArray("j\xc3\xbcrg:\tx\n");
    // With the semicolon as separator a comma is an ordinary character, so Doe, Carl <carl@x> is
    // one member. In the aliases file the comma separates members, so the phrase must be put in
    // quotes there. The blanks around ann are dropped.
    QTest::newRow("--separator ;") << QByteArray("A;bob; ann ;Doe, Carl <carl@x>\n") << QStringList{ "--separator", ";" }
                                   << QByteArray("bob:\tann, \"Doe, Carl\" <carl@x>\n");
    QTest::newRow("--separator tab") << QByteArray("A\tbob\t ann\n") << QStringList{ "--separator", "tab" }
                                     << QByteArray("bob:\tann\n");
}

void TestQuillet::readsWithOptions()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, lines);
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), csv));
    const Run result = run(QStringList{ "-r", "table.csv", "-w", "-x" } + options, environment(false));
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QCOMPARE(result.err, QByteArray());
    const QByteArray written = readFile(dir->filePath(QStringLiteral("aliases")));
    QCOMPARE(written.mid(written.indexOf("\n#\n") + 3), lines);
}

// --check loads and checks, prints a summary and writes nothing.
void TestQuillet::check_data()
{
    // The exit codes follow what was found: 0 for a clean table, 2 for one with warnings, 1 when a
    // write would not take place. In the rows with 1 the summary still appears if the table could
    // be loaded.
    QTest::addColumn<QByteArray>("csv"); // empty: no table at all
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("summary");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("clean table") << QByteArray("R,team,ann,bob\nA,all,team\nC,lists\nA,postmaster,root\n") << "aliases" << 0
                                 << QByteArray("table.csv: aliases 2, comments 1, rules 1, warnings 0, for postfix\n") << QByteArray();
    QTest::newRow("warnings") << QByteArray("A,all,ann\nA\n") << "aliases" << 2
                              << QByteArray("table.csv: aliases 1, comments 0, rules 0, warnings 1, for postfix\n")
                              << QByteArray("quillet: warning: CSV line 2 is an alias row without a name; it gives no line.\n");
    QTest::newRow("missing table") << QByteArray() << "aliases" << 1 << QByteArray()
                                   << QByteArray("quillet: Can't open table.csv as a CSV file to read.\n");
    // A table may load without a single warning and still be of no use: the comment is counted, no
    // alias is, and the write would be refused.
    QTest::newRow("no alias line") << QByteArray("C,only a comment\n") << "aliases" << 1
                                   << QByteArray("table.csv: aliases 0, comments 1, rules 0, warnings 0, for postfix\n")
                                   << QByteArray("quillet: the table table.csv gave no alias line; "
                                                 "-w would leave \"aliases\" as it is\n");
    QTest::newRow("no such folder") << QByteArray("A,all,ann\n") << "missing/aliases" << 1
                                    << QByteArray("table.csv: aliases 1, comments 0, rules 0, warnings 0, for postfix\n")
                                    << QByteArray("quillet: -w would not write \"missing/aliases\": can't look at "
                                                  "missing (No such file or directory)\n");
}

void TestQuillet::check()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, output);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, summary);
    QFETCH(QByteArray, err);
    QVERIFY(writeFile(dir->filePath(QStringLiteral("aliases")), oldAliases));
    if (!csv.isEmpty())
        QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), csv));
    // Taken after the test's own files are in place, so that the comparison at the end sees just
    // what the program did.
    const QMap<QString, QByteArray> before = snapshot();

    // Without -x and without a display: no window either.
    const Run result = run({ "--check", "-r", "table.csv", "-o", output }, environment(false));
    err.replace("<dir>", dir->path().toUtf8());
    QCOMPARE(result.exitCode, exitCode);
    // Only the beginning is compared, because lines about the changes to the old file may follow
    // the summary.
    QVERIFY2(result.out.startsWith(summary) && (summary.isEmpty() || result.out.count('\n') >= 1),
             result.out.constData());
    if (summary.isEmpty())
        QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, err);
    QCOMPARE(snapshot(), before);
}

// --check tells name by name what a write would change, reading the old
// file as the mail system does; the write itself says nothing.
void TestQuillet::changeSummary()
{
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    // Sales is spelled with a capital and its members go over two lines, while the table has sales
    // with ann and bob on one row. Neither may count as a change: names are compared without case
    // and continued lines are joined. What is left is new added, gone removed and staff changed.
    QVERIFY(writeFile(aliases, "# the old file\n"
                               "postmaster: root\n"
                               "Sales: ann,\n"
                               "\tbob\n"
                               "staff: ann\n"
                               "gone: dora\n"));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")),
                      "A,postmaster,root\nA,sales,ann,bob\nA,staff,ann,carl\nA,new,erin\n"));

    const Run checked = run({ "--check", "-r", "table.csv" }, environment(false));
    QCOMPARE(checked.exitCode, 0);
    QCOMPARE(checked.out, QByteArray("table.csv: aliases 4, comments 0, rules 0, warnings 0, for postfix\n"
                                     "aliases: +1 added, -1 removed, ~1 changed\n"
                                     "+ new: erin\n"
                                     "- gone: dora\n"
                                     "~ staff: ann -> ann, carl\n"));
    QCOMPARE(checked.err, QByteArray());

    // The same changes are now made for real. They are neither warnings nor errors, so a write
    // within the limits prints nothing.
    const Run written = run({ "-r", "table.csv", "-w", "-x" }, environment(false));
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(written.out + written.err, QByteArray());

    // The file now says what the table says, so the counts are all 0 and no names follow. --output
    // is the long form of -o and names the default file here.
    const Run again = run({ "--check", "-r", "table.csv", "--output", "aliases" }, environment(false));
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, QByteArray("table.csv: aliases 4, comments 0, rules 0, warnings 0, for postfix\n"
                                   "aliases: +0 added, -0 removed, ~0 changed\n"));

    // The old file's names and members, which someone else may have
    // written, reach the terminal with ESC, BEL and C1 controls escaped.
    QVERIFY(writeFile(aliases, "postmaster: root\nsales: ann, bob\nstaff: ann, carl\nnew: erin\n"
                               "bell\x07: bob\nesc: \"\x1b]0;owned\x07\"\nc1: x\xc2\x9b" "2J\n"));
    // The old file has seven aliases, the table four of them, so three are removed. Their names
    // and members are shown in that list, which is how the control characters get into the output.
    const Run escaped = run({ "--check", "-r", "table.csv" }, environment(false));
    QCOMPARE(escaped.exitCode, 0);
    // The bytes c2 9b are U+009B in UTF-8, a single character that some terminals take for the
    // start of a command, like ESC and a bracket. It is shown as \x9b, after its code and not its
    // two bytes.
    QVERIFY2(escaped.out.contains("aliases: +0 added, -3 removed, ~0 changed\n- bell\\x07: bob\n")
                     && escaped.out.contains("\\x1b]0;owned\\x07") && escaped.out.contains("x\\x9b2J"),
             escaped.out.constData());
    for (const QByteArray &raw : { QByteArray("\x1b"), QByteArray("\x07"), QByteArray("\xc2\x9b") })
        QVERIFY(!escaped.out.contains(raw) && !escaped.err.contains(raw));
}

// An old file that can't be read, or not to its end, leaves the guard
// nothing to count: the write is refused unless every limit is lifted,
// and --check says why.
void TestQuillet::unreadableOldFile_data()
{
    QTest::addColumn<QString>("fault"); // "permission": a file of mode 0200; "read error": one, part-way
    QTest::addColumn<QString>("reason");

    // The reasons are the system's texts for EACCES and EIO, which the program passes on in its
    // messages.
    QTest::newRow("no permission") << "permission" << "Permission denied";
    QTest::newRow("a read error part-way") << "read error" << "Input/output error";
}

// --check --json prints one JSON document on standard output, and nothing
// else there: the counts, each warning with its kind, line and alias, each
// change with the members before and after, and the exit status.
void TestQuillet::checkJson()
{
    QVERIFY(writeFile(dir->filePath(QStringLiteral("aliases")), "postmaster: root\n"
                                                                "staff: ann\n"
                                                                "gone: dora, erin\n"));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "R,team,ann,carl\n"
                                                                  "A,postmaster,root\n"
                                                                  "A,staff,team\n"
                                                                  "A,new,erin\n"
                                                                  "A,NEW,frank\n"
                                                                  "A,blank,ann smith\n"));
    const QMap<QString, QByteArray> before = snapshot();

    const Run checked = run({ "--check", "--json", "-r", "table.csv" }, environment(false));
    QCOMPARE(checked.exitCode, 2);
    QJsonParseError error;
    // The parser accepts nothing but blanks after the document, so a summary line or a warning
    // that went to standard output would show as an error here.
    const QJsonDocument document = QJsonDocument::fromJson(checked.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + QLatin1Char('\n') + QString::fromUtf8(checked.out)));
    // The warnings still reach a person on standard error.
    QVERIFY2(checked.err.contains("quillet: warning: CSV line 5"), checked.err.constData());
    QCOMPARE(snapshot(), before);

    const QJsonObject root = document.object();
    QCOMPARE(root.value(QStringLiteral("version")).toInt(), 1);
    QCOMPARE(root.value(QStringLiteral("table")).toString(), QStringLiteral("table.csv"));
    QCOMPARE(root.value(QStringLiteral("output")).toString(), QStringLiteral("aliases"));
    QCOMPARE(root.value(QStringLiteral("loaded")).toBool(), true);
    const QJsonObject summary = root.value(QStringLiteral("summary")).toObject();
    // All five alias rows count, the repeated NEW among them. The comparison further down counts
    // names instead, and there new and NEW are one.
    QCOMPARE(summary.value(QStringLiteral("aliases")).toInt(), 5);
    QCOMPARE(summary.value(QStringLiteral("rules")).toInt(), 1);
    QCOMPARE(summary.value(QStringLiteral("comments")).toInt(), 0);
    QCOMPARE(summary.value(QStringLiteral("warnings")).toInt(), 2);
    QCOMPARE(summary.value(QStringLiteral("warningsListed")).toInt(), 2);

    QStringList warnings;
    for (const QJsonValue &warning : root.value(QStringLiteral("warnings")).toArray()) {
        const QJsonObject w = warning.toObject();
        warnings.append(QStringLiteral("%1|%2|%3")
                                .arg(w.value(QStringLiteral("kind")).toString())
                                .arg(w.value(QStringLiteral("csvLine")).toInt())
                                .arg(w.value(QStringLiteral("alias")).toString()));
        QVERIFY(w.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("CSV line ")));
    }
    QCOMPARE(warnings, QStringList({ "duplicate-alias|5|NEW", "missing-comma|6|blank" }));
    QCOMPARE(root.value(QStringLiteral("errors")).toArray(), QJsonArray());

    const QJsonObject comparison = root.value(QStringLiteral("comparison")).toObject();
    QCOMPARE(comparison.value(QStringLiteral("compared")).toBool(), true);
    // isNull() is true just for a key that is there with the value null. A document without the
    // key would give an undefined value, and the test would fail: readers may rely on the key.
    QVERIFY(comparison.value(QStringLiteral("skipped")).isNull());
    QCOMPARE(comparison.value(QStringLiteral("oldAliases")).toInt(), 3);
    QCOMPARE(comparison.value(QStringLiteral("added")).toInt(), 2);
    QCOMPARE(comparison.value(QStringLiteral("removed")).toInt(), 1);
    QCOMPARE(comparison.value(QStringLiteral("changed")).toInt(), 1);
    QStringList changes;
    // Each change is put into one line, with the members of either side joined by commas. An added
    // alias has no old members, so its line shows nothing before the arrow, and a removed one
    // shows nothing after it.
    for (const QJsonValue &change : comparison.value(QStringLiteral("changes")).toArray()) {
        const QJsonObject c = change.toObject();
        QStringList members;
        for (const char *side : { "oldMembers", "newMembers" }) {
            QStringList list;
            for (const QJsonValue &member : c.value(QLatin1String(side)).toArray())
                list.append(member.toString());
            members.append(list.join(QLatin1Char(',')));
        }
        changes.append(c.value(QStringLiteral("change")).toString() + QLatin1Char(' ')
                       + c.value(QStringLiteral("alias")).toString() + QLatin1String(": ") + members.join(QLatin1String(" -> ")));
    }
    // Additions come first, then removals, then changes. For new the members are those of its
    // first row, erin; frank from the repeated row isn't part of it.
    QCOMPARE(changes, QStringList({ "added new:  -> erin", "added blank:  -> ann smith", "removed gone: dora,erin -> ",
                                    "changed staff: ann -> ann,carl" }));
    const QJsonObject exit = root.value(QStringLiteral("exit")).toObject();
    QCOMPARE(exit.value(QStringLiteral("status")).toInt(), 2);
    QCOMPARE(exit.value(QStringLiteral("meaning")).toString(), QStringLiteral("warnings"));
}

// A check that fails still gives one document, saying why; a command line
// that can't be run gives none.
void TestQuillet::checkJsonFailures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("csv"); // empty: no table at all
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("error"); // the start of the first error; empty: no document

    // Shared by the rows that do get a document. The last row leaves --check out, which makes its
    // command line one that can't be run.
    const QStringList check{ "--check", "--json", "-r", "table.csv" };
    QTest::newRow("clean") << check << QByteArray("A,postmaster,root\n") << 0 << true << QString();
    QTest::newRow("missing table") << check << QByteArray() << 1 << false << "Can't open table.csv";
    // Loading and writing are judged apart: this table loads, so loaded is true and there is a
    // summary, but a write would be refused, so the exit status is 1.
    QTest::newRow("no alias line") << check << QByteArray("C,only a comment\n") << 1 << true
                                   << "the table table.csv gave no alias line";
    QTest::newRow("too many removed") << check << QByteArray("A,postmaster,root\n") << 1 << true
                                      << "-w would not write \"aliases\": it would remove 20 of the 21 aliases";
    QTest::newRow("--json without --check") << QStringList{ "--json", "-r", "table.csv", "-x" }
                                            << QByteArray("A,postmaster,root\n") << 2 << false << QString();
}

void TestQuillet::checkJsonFailures()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, csv);
    QFETCH(int, exitCode);
    QFETCH(bool, loaded);
    QFETCH(QString, error);
    QByteArray old = "postmaster: root\n";
    // Twenty more aliases beside postmaster make 21. The table keeps postmaster alone, so a write
    // would remove 20, over the limit of 10 that holds by default for so small a file.
    if (QByteArray(QTest::currentDataTag()) == "too many removed") {
        for (int i = 0; i < 20; ++i)
            old += "user" + QByteArray::number(i) + ": someone\n";
    }
    QVERIFY(writeFile(dir->filePath(QStringLiteral("aliases")), old));
    if (!csv.isEmpty())
        QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), csv));

    const Run checked = run(args, environment(false));
    QCOMPARE(checked.exitCode, exitCode);
    // A faulty command line is answered as in usageErrors(): a message on standard error, exit
    // code 2 and nothing on standard output, not even an empty document. The checks below have
    // nothing to parse then.
    if (!args.contains(QStringLiteral("--check"))) {
        QCOMPARE(checked.out, QByteArray());
        QVERIFY2(checked.err.startsWith("quillet: --json works only with --check -r FILE, --who or --where\n"), checked.err.constData());
        return;
    }
    QJsonParseError parsed;
    const QJsonObject root = QJsonDocument::fromJson(checked.out, &parsed).object();
    QVERIFY2(parsed.error == QJsonParseError::NoError, checked.out.constData());
    QCOMPARE(root.value(QStringLiteral("loaded")).toBool(), loaded);
    // The summary is null when the load failed and an object otherwise. Counts of 0 would suggest
    // a table that was read and found empty.
    QCOMPARE(root.value(QStringLiteral("summary")).isNull(), !loaded);
    const QJsonObject exit = root.value(QStringLiteral("exit")).toObject();
    QCOMPARE(exit.value(QStringLiteral("status")).toInt(), exitCode);
    QCOMPARE(exit.value(QStringLiteral("meaning")).toString(), exitCode == 0 ? QStringLiteral("clean") : QStringLiteral("failed"));
    const QJsonArray errors = root.value(QStringLiteral("errors")).toArray();
    if (error.isEmpty()) {
        QCOMPARE(errors, QJsonArray());
        return;
    }
    QVERIFY(!errors.isEmpty());
    const QString text = errors.first().toObject().value(QStringLiteral("text")).toString();
    QVERIFY2(text.startsWith(error), qPrintable(text));
    // The same words as on standard error, where a person reads them.
    QVERIFY2(checked.err.contains(text.toUtf8()), checked.err.constData());
}

// A user whose locale is German reads the command line's messages, and the
// conversion's, in German (the locale need not be installed for that).
void TestQuillet::speaksGerman()
{
    QProcessEnvironment german = environment(false);
    // LC_ALL and LC_MESSAGES take precedence over LANG, so both must go before LANG has a say.
    // environment() has already taken out LANGUAGE, which would come before all of them.
    german.remove(QStringLiteral("LC_ALL"));
    german.remove(QStringLiteral("LC_MESSAGES"));
    german.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,all,ann\nA\n"));

    const Run usage = run({ "-r", "table.csv", "-x", "stray" }, german);
    QCOMPARE(usage.exitCode, 2);
    // section() with 0 and 1 takes the first two lines, the problem and the beginning of the
    // usage; the rest of the usage isn't compared.
    QCOMPARE(QString::fromUtf8(usage.err).section(QLatin1Char('\n'), 0, 1),
             QStringLiteral("quillet: überzähliges Argument \"stray\" nach -x\n"
                            "Aufruf: quillet [-r DATEI] [-w] [-o DATEI] [--check] [-x] [--encoding NAME]"));

    const Run written = run({ "-r", "table.csv", "-w", "-x" }, german);
    // The second row of the table gives a warning, and a write with warnings still succeeds.
    // --check would end with 2 for the same table.
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(QString::fromUtf8(written.err),
             QStringLiteral("quillet: warning: CSV-Zeile 2 ist eine Aliaszeile ohne Namen; sie ergibt keine Zeile.\n"));
}

// An old file that can't be read is still replaced; the comparison is
// skipped, and --check says so.
void TestQuillet::unreadableOldFile()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const bool root = geteuid() == 0;
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    QProcessEnvironment env = environment(false);
    QString runner;
    if (fault == QLatin1String("permission")) {
        QVERIFY(writeFile(aliases, oldAliases));
        QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,all,ann\n"));
        // Mode 0200 lets the owner write but not read. Whether the file can be replaced doesn't
        // depend on it, as the new file is put in its place.
        QCOMPARE(::chmod(QFile::encodeName(aliases).constData(), 0200), 0);
        if (root) {
            // Nobody's directory and file, which root reads anyway.
            for (const QString &path : { dir->path(), aliases, dir->filePath(QStringLiteral("table.csv")) })
                QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
            // Root may read a file whatever its mode, so the fault wouldn't exist for it. The
            // program therefore runs as nobody, who owns the directory and the files by now and
            // can still write there.
            runner = asNobody;
        }
    } else {
#if defined(QUILLET_FAILREAD_LIBRARY) && !defined(QUILLET_SANITIZED)
        // Half the old aliases gone, as by a table cut at a line end; the
        // disk fails one read of the old file past its first lines.
        QVERIFY(writeFile(dir->filePath(QStringLiteral("old.csv")), tableOfSize(2000)));
        QCOMPARE(run({ "-r", "old.csv", "-w", "-x" }, env).exitCode, 0);
        // The read error comes after 40000 bytes, so the old file must be longer than that. Its
        // 2000 alias lines take 27 to 33 bytes each, 63780 together, and the header adds some
        // more.
        QVERIFY(QFileInfo(aliases).size() > 40000);
        QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), tableOfSize(1000)));
        // The preloaded library comes between the program and the system's calls and is told
        // through the environment which file to fail and after how many bytes. Naming the aliases
        // file leaves the reading of the table alone.
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUILLET_FAILREAD_LIBRARY));
        env.insert(QStringLiteral("QUILLET_FAIL_READ_FILE"), aliases);
        env.insert(QStringLiteral("QUILLET_FAIL_READ_AFTER"), QStringLiteral("40000"));
        env.insert(QStringLiteral("QUILLET_FAIL_READ_ONCE"), QStringLiteral("1"));
#else
        QSKIP("needs a preloadable library, which the sanitizers' runtime does not allow");
#endif
    }
    // Mode 0200 keeps the test itself from reading the file unless it runs as root. The content is
    // then left empty, and the comparison after the refused write is passed over.
    const QByteArray old = root || fault != QLatin1String("permission") ? readFile(aliases) : QByteArray();
    const QByteArray why = "the aliases of the old file could not be counted (" + reason.toUtf8()
            + "), so what the write would remove or change is not known";
    const QByteArray hint = "quillet: if the table is whole, allow that with --max-removed all --max-changed all\n";

    const Run checked = run({ "--check", "-r", "table.csv" }, env, runner);
    QCOMPARE(checked.exitCode, 1);
    QVERIFY2(checked.out.endsWith("\naliases: the comparison was skipped: " + reason.toUtf8() + "\n"),
             checked.out.constData());
    // Both faults must give the same words but for the reason in brackets. The refused write below
    // repeats them, so a person who reads the one message knows the other. The hint with the two
    // options closes both.
    QCOMPARE(checked.err, "quillet: -w would not write \"aliases\": " + why + "\n" + hint);
    const Run refused = run({ "-r", "table.csv", "-w", "-x" }, env, runner);
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.err, "quillet: \"aliases\" was not written: " + why + ". The old file is unchanged.\n" + hint);
    if (!old.isEmpty())
        QCOMPARE(readFile(aliases), old);

    // With both limits lifted nothing has to be counted, so the old file's aliases need not be
    // known and it is replaced without a message.
    const Run written = run({ "-r", "table.csv", "-w", "-x", "--max-removed", "all", "--max-changed", "all" }, env, runner);
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(written.out + written.err, QByteArray());
    if (fault == QLatin1String("permission")) {
        // The new file takes over the mode of the old one, even this odd one. Reading the result
        // takes a chmod first.
        QCOMPARE(modeOf(aliases), mode_t(0200));
        QCOMPARE(::chmod(QFile::encodeName(aliases).constData(), 0600), 0);
    }
    // list999 is the last of the 1000 aliases in the second table, so the new file is whole and
    // comes from that table.
    QVERIFY(readFile(aliases).endsWith(fault == QLatin1String("permission") ? QByteArray("\n#\nall:\tann\n")
                                                                           : "\nlist999:\tmember999@example.org\n"));
#else
    QSKIP("permissions as on POSIX systems");
#endif
}

// -o writes another file with the same guarantees: its mode kept, and a
// failed write leaves it as it was.
void TestQuillet::outputFile()
{
#ifdef Q_OS_UNIX
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("etc")));
    const QString live = dir->filePath(QStringLiteral("etc/aliases"));
    QVERIFY(writeFile(live, oldAliases));
    // Mode 0640 differs from what a new file would usually get, so finding it again after the
    // write shows that it was carried over.
    QCOMPARE(::chmod(QFile::encodeName(live).constData(), 0640), 0);
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,all,ann\n"));

    const Run written = run({ "-r", "table.csv", "-o", "etc/aliases", "-w", "-x" }, environment(false));
    QVERIFY2(written.exitCode == 0, written.err.constData());
    QCOMPARE(written.out + written.err, QByteArray());
    const QByteArray content = readFile(live);
    QVERIFY2(content.endsWith("\n#\nall:\tann\n"), content.constData());
    QCOMPARE(modeOf(live), mode_t(0640));
    // With -o the default name plays no part: no file called aliases may appear in the working
    // directory itself.
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("aliases"))));

    // Writes past 1 KiB fail, as on a full disk.
    QVERIFY(writeFile(dir->filePath(QStringLiteral("big.csv")), tableOfSize(200)));
    // The file size limit works as in failuresExitOneAndKeepOldFile(): the ignored signal turns it
    // into a failed write. A table of 200 aliases is well over it.
    const Run failed = run({ "-r", "big.csv", "--output", "etc/aliases", "-w", "-x" }, environment(false),
                           QStringLiteral("trap '' XFSZ; ulimit -f 1; exec"));
    QCOMPARE(failed.exitCode, 1);
    QVERIFY2(failed.err.startsWith("quillet: \"etc/aliases\" was not written: a write failed"), failed.err.constData());
    QCOMPARE(readFile(live), content);
    QCOMPARE(modeOf(live), mode_t(0640));
    // The listing is of etc, the folder of the output, which now holds what it held before the
    // failure and no temporary file.
    QCOMPARE(QDir(dir->filePath(QStringLiteral("etc"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{ "aliases" });
#else
    QSKIP("needs POSIX file size limits");
#endif
}

// "-r -" reads the table from a pipe; the header names it "-".
void TestQuillet::tableFromPipe()
{
    const Run written = run({ "-r", "-", "-w", "-x" }, environment(false), QString(), "A,all,ann,bob\n");
    QVERIFY2(written.exitCode == 0, written.err.constData());
    QCOMPARE(written.err, QByteArray());
    const QByteArray content = readFile(dir->filePath(QStringLiteral("aliases")));
    // The third line of the header names the table. value() gives an empty array when the file has
    // fewer lines, so a bad file fails the comparison and doesn't stop the test program.
    QCOMPARE(content.split('\n').value(2), QByteArray("#   from -"));
    QVERIFY2(content.endsWith("\n#\nall:\tann, bob\n"), content.constData());

    const Run checked = run({ "--check", "-r", "-" }, environment(false), QString(), "A,all,ann\nA\n");
    // The second row has no name, which is one warning, and so the exit code is 2 for a table from
    // a pipe as for one from a file.
    QCOMPARE(checked.exitCode, 2);
    QVERIFY2(checked.out.startsWith("-: aliases 1, comments 0, rules 0, warnings 1, for postfix\n"), checked.out.constData());
    QCOMPARE(readFile(dir->filePath(QStringLiteral("aliases"))), content);
}

// A read error part-way through the table (a dying disk, a lost network
// file system) fails the load: nothing is written.
void TestQuillet::readErrorKeepsOldFile_data()
{
    QTest::addColumn<int>("failAfter");

    // The two rows fail at the very first read and after 20000 bytes. The table of 2000 aliases
    // has 65780 bytes, so the second leaves a good part of it read and a good part missing.
    QTest::newRow("first read") << 0;
    QTest::newRow("part-way") << 20000;
}

void TestQuillet::readErrorKeepsOldFile()
{
#ifdef QUILLET_SANITIZED
    QSKIP("the sanitizers' runtime must come first; a preloaded library can't");
#endif
#ifdef QUILLET_FAILREAD_LIBRARY
    QFETCH(int, failAfter);
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(aliases, oldAliases));
    const QString table = dir->filePath(QStringLiteral("table.csv"));
    QVERIFY(writeFile(table, tableOfSize(2000)));

    QProcessEnvironment env = environment(false);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUILLET_FAILREAD_LIBRARY));
    env.insert(QStringLiteral("QUILLET_FAIL_READ_FILE"), table);
    env.insert(QStringLiteral("QUILLET_FAIL_READ_AFTER"), QString::number(failAfter));
    const Run result = run({ "-r", "table.csv", "-w", "-x" }, env);
    QCOMPARE(result.exitCode, 1);
    // The line number is left open, because it depends on how much of the table had been taken in
    // when the read failed. The message has to give one, followed by the system's reason.
    QVERIFY2(QRegularExpression(QStringLiteral("^quillet: Can't read table.csv past CSV line \\d+: Input/output error.\n"
                                               "quillet: \"aliases\" was not written: the last load failed."))
                     .match(QString::fromLocal8Bit(result.err)).hasMatch(),
             result.err.constData());
    QCOMPARE(readFile(aliases), oldAliases);
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({ "aliases", "table.csv" }));
#else
    QSKIP("needs a preloadable library");
#endif
}

// A link in place of the output file is followed only when it is the
// user's or root's, stands in a folder no other user may write (its own
// owner's), and leads to a regular file, or to no file in a directory the
// user may write. Other links stand in a sticky directory that everyone
// may write, like /tmp.
void TestQuillet::symbolicLinks_data()
{
    QTest::addColumn<QString>("leadsTo");  // "file", "missing", "device" or "locked": a missing file in a read-only directory
    QTest::addColumn<bool>("nobodysLink"); // the link is nobody's
    QTest::addColumn<bool>("nobodyRuns");  // the program runs as nobody
    QTest::addColumn<QString>("folder");   // where the link stands: "shared", or "mine", the link owner's
    QTest::addColumn<QString>("refusal");  // empty: written through the link

    QTest::newRow("own link to a file") << "file" << false << false << "mine" << QString();
    QTest::newRow("own link to a missing file") << "missing" << false << false << "mine" << QString();
    QTest::newRow("another user's link to a file")
            << "file" << true << false << "shared" << "it is a symbolic link owned by another user (uid 65534)";
    QTest::newRow("another user's link to a missing file")
            << "missing" << true << false << "shared" << "it is a symbolic link owned by another user (uid 65534)";
    QTest::newRow("own link in a folder everyone may write")
            << "file" << false << false << "shared" << "is a symbolic link in a folder that another user may write";
    QTest::newRow("link to a device") << "device" << false << false << "mine" << "which is not a regular file";
    QTest::newRow("link to a missing file in a read-only directory")
            << "locked" << true << true << "mine" << "a missing file in a directory you may not write";
}

void TestQuillet::symbolicLinks()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, leadsTo);
    QFETCH(bool, nobodysLink);
    QFETCH(bool, nobodyRuns);
    QFETCH(QString, folder);
    QFETCH(QString, refusal);
    const bool root = geteuid() == 0;
    // Without root the test can make links of its own and run the program as itself. That is
    // enough for the rows in which the link's owner and the running user are the same, nobody and
    // nobody included; the rest need a second user.
    if (!root && (nobodysLink != nobodyRuns || leadsTo == QLatin1String("device")))
        QSKIP("needs root to make another user's link or a device");

    // Mode 0755. A QTemporaryDir is closed to others, and a program that runs as nobody could not
    // even reach the folders inside it.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(dir->path(), open));
    QDir top(dir->path());
    for (const char *name : { "shared", "private", "locked", "mine" })
        QVERIFY(top.mkdir(QLatin1String(name)));
    // Everyone may write here, and the sticky bit lets users remove or rename just their own
    // files, as in /tmp.
    QCOMPARE(::chmod(QFile::encodeName(dir->filePath(QStringLiteral("shared"))).constData(), 01777), 0);
    if (nobodysLink && root)
        QCOMPARE(::chown(QFile::encodeName(dir->filePath(QStringLiteral("mine"))).constData(), nobody, nobody), 0);
    // Mode 0555. Root could still write here, which is why the row that uses this folder runs the
    // program as nobody.
    QVERIFY(QFile::setPermissions(dir->filePath(QStringLiteral("locked")), open & ~QFile::WriteOwner));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,all,ann\n"));

    // For the row "missing" the target stays as it is named here, with no file made: the link then
    // leads to nothing, but into a folder where one can be made.
    QString target = dir->filePath(QStringLiteral("private/aliases"));
    if (leadsTo == QLatin1String("file"))
        QVERIFY(writeFile(target, oldAliases));
    else if (leadsTo == QLatin1String("device"))
        QCOMPARE(::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    else if (leadsTo == QLatin1String("locked"))
        target = dir->filePath(QStringLiteral("locked/aliases"));

    const QString output = folder + QStringLiteral("/aliases");
    const QString link = dir->filePath(output);
    if (nobodysLink && root) {
        // A link belongs to whoever makes it, so ln is run as nobody. This works in shared, which
        // everyone may write, and in mine, which was given to nobody above.
        QCOMPARE(QProcess::execute(QStringLiteral("setpriv"), { "--reuid=65534", "--regid=65534", "--clear-groups",
                                                                "ln", "-s", target, link }),
                 0);
    } else {
        QVERIFY(QFile::link(target, link));
    }
    const QMap<QString, QByteArray> before = snapshot();

    // --check tells beforehand.
    const QString runner = nobodyRuns && root ? asNobody : QString();
    const Run checked = run({ "--check", "-r", "table.csv", "-o", output }, environment(false), runner);
    QCOMPARE(checked.exitCode, refusal.isEmpty() ? 0 : 1);
    // For the rows without a refusal the text is empty, and every output contains the empty text,
    // so this check says something about the refused rows alone.
    QVERIFY2(checked.err.contains(refusal.toUtf8()), checked.err.constData());
    QCOMPARE(snapshot(), before);

    const Run result = run({ "-r", "table.csv", "-o", output, "-w", "-x" }, environment(false), runner);
    // True for every row: a link that is followed stays a link with the same target and the file
    // behind it is replaced, and a refused link isn't touched.
    QCOMPARE(QFile::symLinkTarget(link), target);
    if (refusal.isEmpty()) {
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QVERIFY(readFile(target).endsWith("\n#\nall:\tann\n"));
        // The new file is put in place in the folder of the target, not of the link, so this is
        // where a forgotten temporary file would be.
        QCOMPARE(QDir(dir->filePath(QStringLiteral("private"))).entryList(QDir::Files | QDir::Hidden), QStringList{ "aliases" });
    } else {
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.startsWith("quillet: \"" + output.toUtf8() + "\" was not written: ")
                         && result.err.contains(refusal.toUtf8()),
                 result.err.constData());
        QCOMPARE(snapshot(), before);
        // The snapshot says just "special file" for a device, so the kind is asked for again: a
        // write that put another special file there would otherwise go unnoticed.
        if (leadsTo == QLatin1String("device")) {
            struct stat info;
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
            QVERIFY(S_ISCHR(info.st_mode));
        }
    }
#else
    QSKIP("symbolic links and owners as on POSIX systems");
#endif
}

// A file name is the user's to choose and may hold a line break; in the
// header it must not start a line of its own (here a delivery to a command).
void TestQuillet::fileNameWithLineBreak()
{
    // Written out raw, the name would end the header's comment and start an alias for root that
    // hands its mail to a command. The program is started without a shell, so the characters reach
    // it as they are.
    const QString name = QStringLiteral("t\nroot:\n|evil-cmd\n#.csv");
    QVERIFY(writeFile(dir->filePath(name), "A,all,ann\n"));
    const Run result = run({ "-r", name, "-w", "-x" }, environment(false));
    QVERIFY2(result.exitCode == 0, result.err.constData());
    const QByteArray written = readFile(dir->filePath(QStringLiteral("aliases")));
    // Each line break is shown as a backslash and an n, which keeps the name on the header's third
    // line.
    QCOMPARE(written.split('\n').value(2), QByteArray("#   from t\\nroot:\\n|evil-cmd\\n#.csv"));
    // Six line ends are the five lines of the header and the one alias, so no part of the name got
    // a line of its own.
    QVERIFY2(written.endsWith("\n#\nall:\tann\n") && written.count('\n') == 6, written.constData());
}

// The old file's owner, group and mode are kept when the owner is root or
// the running user. A file that another user made in a folder everyone
// may write is replaced by root's own, which that user can't change
// before the mail system reads it; the run says so. Another user who
// replaces a file of root's in their own folder keeps its mode (and the
// group, where they belong to it): root's file is no stranger's.
void TestQuillet::ownerRule_data()
{
    QTest::addColumn<bool>("byNobody"); // nobody runs the program, in a folder of theirs
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<uint>("newOwner");
    QTest::addColumn<uint>("newGroup");
    QTest::addColumn<uint>("newMode");
    QTest::addColumn<QByteArray>("warning");

    const uint mail = 8;
    // Root replaces its own file in a folder that everyone may write: owner, group and mode all
    // stay as they were.
    QTest::newRow("root's file with the group mail") << false << 0u << 0640u << 0u << mail << 0640u << QByteArray();
    // The old file has the group mail, to which nobody doesn't belong here, as setpriv drops the
    // other groups. The new file therefore gets nobody's own group, while the mode 0664 is kept.
    QTest::newRow("root's file replaced by another user")
            << true << 0u << 0664u << uint(nobody) << uint(nobody) << 0664u << QByteArray();
    // The one row in which nothing is taken over: root's file gets root's group and the mode 0644
    // in place of 0666, so the former owner can no longer write to it.
    QTest::newRow("another user's file") << false << uint(nobody) << 0666u << 0u << 0u << 0644u
                                         << QByteArray("quillet: warning: <dir>/aliases belonged to another user "
                                                       "(uid 65534); the new file is yours, with mode 0644\n");
}

void TestQuillet::ownerRule()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, byNobody);
    QFETCH(uint, owner);
    QFETCH(uint, mode);
    QFETCH(uint, newOwner);
    QFETCH(uint, newGroup);
    QFETCH(uint, newMode);
    QFETCH(QByteArray, warning);
    if (geteuid() != 0)
        QSKIP("only root may give a file to another user");
    // Either a folder that everyone may write, with the sticky bit, or one of nobody's own, as
    // byNobody says. The folder decides whether nobody can put a new file there.
    QCOMPARE(::chmod(QFile::encodeName(dir->path()).constData(), byNobody ? 0755 : 01777), 0);
    if (byNobody)
        QCOMPARE(::chown(QFile::encodeName(dir->path()).constData(), nobody, nobody), 0);
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(aliases, oldAliases));
    QCOMPARE(::chown(QFile::encodeName(aliases).constData(), owner, 8), 0);
    QCOMPARE(::chmod(QFile::encodeName(aliases).constData(), mode), 0);
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,all,ann\n"));

    const Run result = run({ "-r", "table.csv", "-o", dir->filePath(QStringLiteral("aliases")), "-w", "-x" },
                           environment(false), byNobody ? asNobody : QString());
    QVERIFY2(result.exitCode == 0, result.err.constData());
    // The test's directory has a new name each time, so the expected text carries a placeholder
    // for it. An empty expectation means that nothing at all may be printed.
    QCOMPARE(result.err, warning.replace("<dir>", dir->path().toUtf8()));
    QVERIFY(readFile(aliases).endsWith("\n#\nall:\tann\n"));
    const QFileInfo info(aliases);
    QCOMPARE(info.ownerId(), newOwner);
    QCOMPARE(info.groupId(), newGroup);
    QCOMPARE(uint(modeOf(aliases)), newMode);
#else
    QSKIP("owners as on POSIX systems");
#endif
}

// "--import" writes the table to standard output or, whole, to -o; a
// table that would change what the mail system reads is written nowhere.
void TestQuillet::importsAliasesFile()
{
    QVERIFY(writeFile(dir->filePath(QStringLiteral("old")),
                      "# staff\npostmaster: root\nAll: ann,\n  bob\nall: dup\n"));
    const Run printed = run({ "--import", "old" }, environment(false));
    QCOMPARE(printed.exitCode, 0);
    // The comment line becomes a C row, the continued member joins its alias, and All and all keep
    // their rows and their spelling. Dropping the second one would change what the mail system
    // reads, so there is just a warning.
    QCOMPARE(printed.out, QByteArray("C,staff\nA,postmaster,root\nA,All,ann,bob\nA,all,dup\n"));
    QVERIFY2(printed.err.startsWith("quillet: warning: old, line 5: \"all\" is already an alias on line 3"),
             printed.err.constData());
#ifdef Q_OS_LINUX
    // Writing to /dev/full fails with the error of a full disk. The warning about the repeated
    // alias comes first on standard error, so the end of the output is what is compared.
    const Run full = run({ "--import", "old" }, environment(false), QStringLiteral("exec >/dev/full"));
    QCOMPARE(full.exitCode, 1);
    QVERIFY2(full.err.endsWith("quillet: can't write the table to standard output: No space left on device\n"),
             full.err.constData());
#endif

    const Run written = run({ "--import", "old", "-o", "table.csv", "--factor" }, environment(false));
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(written.out, QByteArray());
    // --factor changes nothing here, since no list of members occurs twice. The table in the file
    // is the same as the one printed before.
    QCOMPARE(readFile(dir->filePath(QStringLiteral("table.csv"))), printed.out);
    const Run converted = run({ "-r", "table.csv", "-w", "-x" }, environment(false));
    QCOMPARE(converted.exitCode, 0);
    QVERIFY(readFile(dir->filePath(QStringLiteral("aliases"))).endsWith("All:\tann, bob\nall:\tdup\n"));

    QVERIFY(writeFile(dir->filePath(QStringLiteral("odd")), "a: b\nc: \"john smith\"@example.org\n"));
    const Run refused = run({ "--import", "odd", "-o", "odd.csv" }, environment(false));
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.out, QByteArray());
    QVERIFY2(refused.err.startsWith("quillet: odd, line 2: the member"), refused.err.constData());
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("odd.csv"))));
    // The table is written while it is made: a table already there stays.
    QVERIFY(writeFile(dir->filePath(QStringLiteral("odd.csv")), "C,kept\n"));
    QCOMPARE(run({ "--import", "odd", "-o", "odd.csv" }, environment(false)).exitCode, 1);
    QCOMPARE(readFile(dir->filePath(QStringLiteral("odd.csv"))), QByteArray("C,kept\n"));

    // ./old and old are different words for one file, so comparing the names as text would miss
    // it. Going on would replace the aliases with the table made from them.
    const Run itself = run({ "--import", "old", "-o", "./old" }, environment(false));
    QCOMPARE(itself.exitCode, 1);
    QVERIFY2(itself.err.startsWith("quillet: -o names the aliases file being imported"), itself.err.constData());
    QVERIFY(readFile(dir->filePath(QStringLiteral("old"))).startsWith("# staff\n"));
}

// The members that list managers, ticket systems and filters install come
// in, convert back, and --check of the table against the original file
// finds nothing changed; a file Quillet wrote comes back the same but
// for its date.
void TestQuillet::importsWhatListManagersWrite()
{
    // The cases are commands with options and blanks in quotes, a blank after the bar, a comma at
    // the end of a line, an empty member between two commas, a quoted name with a comma, and an
    // include path with a blank. None of them may draw a warning.
    const QByteArray original = "# lists\n"
                                "mylist: \"|/var/lib/mailman/mail/mailman post mylist\"\n"
                                "rt: \"|/usr/bin/rt-mailgate --queue general --action correspond --url http://localhost/\"\n"
                                "msgs: \"| /usr/bin/msgs -s\"\n"
                                "uudecode: \"|/usr/ucb/uudecode\"\n"
                                "owner-mylist: majordomo-owner,\n"
                                "root: admin,,bob\n"
                                "staff: \"Smith, John\" <js@example.org>, \":include:/etc/mail/staff list\"\n";
    QVERIFY(writeFile(dir->filePath(QStringLiteral("old")), original));
    const Run imported = run({ "--import", "old", "-o", "table.csv" }, environment(false));
    QVERIFY2(imported.exitCode == 0, imported.err.constData());
    QCOMPARE(imported.err, QByteArray());
    // Compares the imported table with the file it came from, by way of a conversion. No
    // difference means that the import lost nothing that the comparison sees, whatever the
    // spelling in the table.
    const Run checked = run({ "--check", "-r", "table.csv", "-o", "old" }, environment(false));
    QVERIFY2(checked.exitCode == 0, checked.err.constData());
    QVERIFY2(checked.out.endsWith("old: +0 added, -0 removed, ~0 changed\n"), checked.out.constData());

    const Run written = run({ "-r", "table.csv", "-o", "new", "-w", "-x" }, environment(false));
    QVERIFY2(written.exitCode == 0, written.err.constData());
    const QByteArray first = readFile(dir->filePath(QStringLiteral("new")));
    QVERIFY2(first.contains("mylist:\t\"|/var/lib/mailman/mail/mailman post mylist\"\n"), first.constData());
    const Run again = run({ "--import", "new", "-o", "again.csv" }, environment(false));
    QVERIFY2(again.exitCode == 0, again.err.constData());
    // The second round starts from the file the program wrote itself. Equal tables show that
    // import and conversion have settled, and that the header isn't taken for comments of the
    // user's.
    QCOMPARE(readFile(dir->filePath(QStringLiteral("again.csv"))), readFile(dir->filePath(QStringLiteral("table.csv"))));
    QCOMPARE(run({ "-r", "again.csv", "-o", "new", "-w", "-x" }, environment(false)).exitCode, 0);
    const QByteArray second = readFile(dir->filePath(QStringLiteral("new")));
    // Takes out the text of the header's date line and leaves its line end, so the number of lines
    // stays the same and two files written at different seconds can be compared.
    const auto withoutDate = [](QByteArray text) {
        const int on = text.indexOf("#   on   ");
        return text.remove(on, text.indexOf('\n', on) - on);
    };
    // The header also names the table, which differs between the two runs, so the name is put
    // right before the comparison. The rest must match byte for byte.
    QCOMPARE(withoutDate(second).replace("again.csv", "table.csv"), withoutDate(first));
}

// A workbook of text cells in place of the CSV: converted, it gives the same
// aliases; read with --sheet, the header names the sheet.
void TestQuillet::importsIntoWorkbook_data()
{
    // Nothing but the ending of the name differs between the rows and the CSV, so the kind of file
    // that --import writes and -r reads follows from it.
    QTest::addColumn<QString>("table");
    QTest::newRow("ods") << "table.ods";
    QTest::newRow("xlsx") << "table.xlsx";
}

void TestQuillet::importsIntoWorkbook()
{
    QFETCH(QString, table);
    // The rooms are texts that a spreadsheet likes to change: dates such as 1-2 and 03-04, the
    // leading zeros of 0012, and formulas beginning with = or +. They have to come back letter for
    // letter. Three aliases have the members ann and bob, which gives --factor something to share.
    QVERIFY(writeFile(dir->filePath(QStringLiteral("old")),
                      "# staff\npostmaster: root\nroot: ann, bob\nrooms: 1-2, 03-04, 0012, =x, +y\n\n"
                      "list: ann, bob\nteam: ann, bob\n"));
    QCOMPARE(run({ "--import", "old", "-o", "table.csv", "--factor" }, environment(false)).exitCode, 0);
    QCOMPARE(run({ "-r", "table.csv", "-w", "-x" }, environment(false)).exitCode, 0);
    // The way through the CSV is the measure: the workbook must lead to the same aliases.
    const QByteArray throughCsv = readFile(dir->filePath(QStringLiteral("aliases")));

    const Run imported = run({ "--import", "old", "-o", table, "--factor" }, environment(false));
    QCOMPARE(imported.exitCode, 0);
    QCOMPARE(imported.out, QByteArray());
    // Table is the name that the import gave to its sheet. Asking for it also brings the sheet's
    // name into the header, checked below.
    const Run converted = run({ "-r", table, "--sheet", "Table", "-w", "-x" }, environment(false));
    QCOMPARE(converted.exitCode, 0);
    QCOMPARE(converted.err, QByteArray());
    const QByteArray aliases = readFile(dir->filePath(QStringLiteral("aliases")));
    QVERIFY(aliases.contains("\n#   from " + table.toUtf8() + ", sheet \"Table\"\n"));
    // The five lines of the header are left out on both sides, as they name different tables and
    // may have different times.
    QCOMPARE(aliases.split('\n').mid(5), throughCsv.split('\n').mid(5));
    QVERIFY(aliases.contains("rooms:\t1-2, 03-04, 0012, =x, +y\n"));
}

// A failed sync or close (a full network file system, a dying disk) fails
// the write and keeps the old file, with or without unnamed temporary files.
// The sync of the folder once the new file is in place can't keep it: that
// failure is told all the same, since a crash may bring the old file back.
void TestQuillet::writeErrorsKeepOldFile_data()
{
    // failing tells the preloaded library which calls are to fail, several of them separated by
    // commas. With tmpfile in the list the program can't have an unnamed temporary file and has to
    // use one with a name.
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("reason"); // empty: written
    QTest::addColumn<bool>("replaced");  // the new file is in place all the same

    QTest::newRow("file sync") << "fdatasync" << "syncing it to the disk failed (Input/output error)" << false;
    QTest::newRow("close") << "close" << "closing it failed (Input/output error)" << false;
    // This sync of the folder fails while the old file is still in place, so the write can be
    // given up. The last row fails the one after the rename, when there is no way back.
    QTest::newRow("folder sync") << "fsync" << "syncing its folder to the disk failed (Input/output error)" << false;
    QTest::newRow("file sync, named temporary file") << "tmpfile,fdatasync"
                                                     << "syncing it to the disk failed (Input/output error)" << false;
    QTest::newRow("close, named temporary file") << "tmpfile,close" << "closing it failed (Input/output error)" << false;
    // Doing without unnamed temporary files is no error: the write goes through with a named one,
    // and the listing at the end of the test shows that its name is gone.
    QTest::newRow("named temporary file") << "tmpfile" << QString() << false;
    QTest::newRow("folder sync after the rename")
            << "syncrenamed"
            << "syncing its folder to the disk failed once the new file was in place (Input/output error); after a "
               "crash the old file may be back"
            << true;
}

void TestQuillet::writeErrorsKeepOldFile()
{
#ifdef QUILLET_SANITIZED
    QSKIP("the sanitizers' runtime must come first; a preloaded library can't");
#endif
#ifdef QUILLET_FAILWRITE_LIBRARY
    QFETCH(QString, failing);
    QFETCH(QString, reason);
    QFETCH(bool, replaced);
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(aliases, oldAliases));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,all,ann\n"));

    QProcessEnvironment env = environment(false);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUILLET_FAILWRITE_LIBRARY));
    env.insert(QStringLiteral("QUILLET_FAIL_WRITE"), failing);
    const Run result = run({ "-r", "table.csv", "-w", "-x" }, env);
    if (reason.isEmpty()) {
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QVERIFY(readFile(aliases).endsWith("\n#\nall:\tann\n"));
    } else if (replaced) {
        // Exit code 1 although the new file is there, and the message says "was written, but". A
        // script that goes by the exit code learns that the write isn't certain to last.
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(QString::fromUtf8(result.err), "quillet: \"aliases\" was written, but " + reason + ".\n");
        QVERIFY(readFile(aliases).endsWith("\n#\nall:\tann\n"));
    } else {
        QCOMPARE(result.exitCode, 1);
        // Two facts in one message, the step that failed with the system's reason and the fate of
        // the old file, which the next line then checks.
        QCOMPARE(QString::fromUtf8(result.err),
                 "quillet: \"aliases\" was not written: " + reason + ". The old file is unchanged.\n");
        QCOMPARE(readFile(aliases), oldAliases);
    }
    // The same for all three outcomes: the two files and no temporary one, hidden or not.
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({ "aliases", "table.csv" }));
#else
    QSKIP("needs a preloadable library");
#endif
}

// The same for the table --import writes, in each of its kinds: a sync
// error the kernel tells only once (to the writer's own sync, not to the
// commit's) fails the import too.
void TestQuillet::importWriteErrorsKeepOldTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("reason");

    for (const char *table : { "table.csv", "table.ods" }) {
        // table. has 6 characters, so what is left is csv or ods and names the row.
        const QByteArray kind = QByteArray(table).mid(6);
        // An error that is reported a single time is gone for whoever asks next. If the writer of
        // the table passed over it, the later sync would succeed and a damaged table would replace
        // the old one.
        QTest::newRow(kind + ", sync error told once") << table << "datasync-once"
                                                       << "syncing it to the disk failed (Input/output error)";
        QTest::newRow(kind + ", file sync") << table << "fdatasync"
                                            << "syncing it to the disk failed (Input/output error)";
        QTest::newRow(kind + ", close") << table << "close" << "closing it failed (Input/output error)";
        QTest::newRow(kind + ", folder sync") << table << "fsync"
                                              << "syncing its folder to the disk failed (Input/output error)";
    }
}

void TestQuillet::importWriteErrorsKeepOldTable()
{
#ifdef QUILLET_SANITIZED
    QSKIP("the sanitizers' runtime must come first; a preloaded library can't");
#endif
#ifdef QUILLET_FAILWRITE_LIBRARY
    QFETCH(QString, table);
    QFETCH(QString, failing);
    QFETCH(QString, reason);
    QVERIFY(writeFile(dir->filePath(QStringLiteral("source")), "postmaster: root\nall: ann, bob\n"));
    // The old content is no real table or workbook; it just has to be there afterwards, byte for
    // byte.
    QVERIFY(writeFile(dir->filePath(table), "old table\n"));
    QProcessEnvironment env = environment(false);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUILLET_FAILWRITE_LIBRARY));
    env.insert(QStringLiteral("QUILLET_FAIL_WRITE"), failing);
    const Run result = run({ "--import", "source", "-o", table }, env);
    QCOMPARE(result.exitCode, 1);
    // One line in all, with the table's name as given and the step that failed. No hint about
    // aliases follows, as none are written here.
    QCOMPARE(QString::fromUtf8(result.err), "quillet: can't write the table " + table + ": " + reason + "\n");
    QCOMPARE(readFile(dir->filePath(table)), QByteArray("old table\n"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({ "source", table }));
#else
    QSKIP("needs a preloadable library");
#endif
}

// An aliases file cut short while it is imported (a copy still running)
// gives no table of its first part; an endless source stops at a limit.
void TestQuillet::importOfFileCutWhileRead()
{
#ifdef QUILLET_SANITIZED
    QSKIP("the sanitizers' runtime must come first; a preloaded library can't");
#endif
#ifdef QUILLET_FAILREAD_LIBRARY
    const QString source = dir->filePath(QStringLiteral("source"));
    QByteArray text;
    // Whole lines until there are at least 400000 bytes. That is far more than the 150000 after
    // which the file is cut, so the cut falls into the middle of a read that has already begun.
    for (int i = 0; text.size() < 400000; ++i)
        text += "alias" + QByteArray::number(i) + ": ann, bob, carl@example.org\n";
    QVERIFY(writeFile(source, text));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "old table\n"));
    QProcessEnvironment env = environment(false);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUILLET_FAILREAD_LIBRARY));
    env.insert(QStringLiteral("QUILLET_FAIL_READ_FILE"), source);
    env.insert(QStringLiteral("QUILLET_FAIL_READ_AFTER"), QStringLiteral("150000"));
    env.insert(QStringLiteral("QUILLET_FAIL_READ_TRUNCATE"), QStringLiteral("1"));
    const Run cut = run({ "--import", "source", "-o", "table.csv" }, env);
    QCOMPARE(cut.exitCode, 1);
    // The message names the size at the time of opening, which is the length of the text made
    // above; the rest, with what was found later, isn't compared. A file that simply ended early
    // would look like a complete, shorter one without this check.
    QVERIFY2(cut.err.startsWith("quillet: source: can't read it: it changed while it was read (" + QByteArray::number(text.size())
                                + " bytes when opened, "),
             cut.err.constData());
    QCOMPARE(readFile(dir->filePath(QStringLiteral("table.csv"))), QByteArray("old table\n"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({ "source", "table.csv" }));
#endif
#ifdef Q_OS_LINUX
    // The file has no end and no known size, so it can't be read whole first. The import has to
    // give up by itself, within the time that run() allows, with nothing on standard output.
    const Run endless = run({ "--import", "/dev/zero" }, environment(false));
    QCOMPARE(endless.exitCode, 1);
    QVERIFY2(endless.err.startsWith("quillet: /dev/zero: can't read it: "), endless.err.constData());
    QCOMPARE(endless.out, QByteArray());
#endif
}

// Where temporary files need a name (no O_TMPFILE, as on NFS), a run
// stopped by SIGTERM in the middle of a write leaves none behind.
void TestQuillet::temporaryFileRemovedOnSignal()
{
#ifdef QUILLET_SANITIZED
    QSKIP("the sanitizers' runtime must come first; a preloaded library can't");
#endif
#ifdef QUILLET_FAILWRITE_LIBRARY
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(aliases, oldAliases));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), tableOfSize(1000)));
    // The marker lies in a directory of its own, so it doesn't appear in the listings of the
    // test's directory below.
    QTemporaryDir elsewhere;
    const QString marker = elsewhere.filePath(QStringLiteral("waiting"));

    QProcessEnvironment env = environment(false);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUILLET_FAILWRITE_LIBRARY));
    env.insert(QStringLiteral("QUILLET_FAIL_WRITE"), QStringLiteral("tmpfile,wait"));
    env.insert(QStringLiteral("QUILLET_WAIT_MARKER"), marker);
    // run() returns when the program has ended, but here a signal must arrive in the middle of the
    // run, so the process is handled directly.
    QProcess process;
    process.setWorkingDirectory(dir->path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUILLET_EXECUTABLE), { "-r", "table.csv", "-w", "-x" });
    // Asks again and again, for at most 20 seconds, until the library has made the marker. Going
    // by a fixed pause could send the signal before the temporary file exists or after the rename.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 20000);
    // Stopped with its temporary file written, before the rename.
    QCOMPARE(QDir(dir->path()).entryList({ "aliases.quillet-*" }, QDir::Files | QDir::Hidden).size(), 1);
    // On Unix this sends SIGTERM, which the program may act on before it ends; kill() would leave
    // it no chance to remove the file.
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    // The program must still die of the signal once it has removed its file. An ordinary exit
    // would hide from the caller that it was stopped.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(readFile(aliases), oldAliases);
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({ "aliases", "table.csv" }));
#else
    QSKIP("needs a preloadable library");
#endif
}

// Another user loops "make a link to root's file, rename it over the
// aliases file" in a sticky folder everyone may write, while root writes
// there again and again: root's file never changes, whoever wins a run.
void TestQuillet::linkSwapLoop()
{
#ifdef Q_OS_UNIX
    if (geteuid() != 0)
        QSKIP("needs root and another user");
    QVERIFY(QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QString shared = dir->filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(shared));
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    // The file lies in the folder that everyone may write, but the sticky bit keeps the other user
    // from removing or renaming it. With mode 0600 that user can't write it either, so a change
    // could come from root's run alone.
    const QString victim = shared + QStringLiteral("/rootowned");
    QVERIFY(writeFile(victim, "precious\n"));
    QCOMPARE(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,all,ann\n"));

    QProcess swapper;
    swapper.setWorkingDirectory(shared);
    // ln makes a link to root's file under another name, mv puts it over aliases in one step, and
    // -T keeps mv from moving it into a directory of that name. The rm opens a gap without a file,
    // so that both states turn up.
    swapper.start(QStringLiteral("setpriv"),
                  { "--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
                    "while :; do ln -sf rootowned alt; mv -fT alt aliases; rm -f aliases; done 2>/dev/null" });
    QVERIFY(swapper.waitForStarted());
    for (int i = 0; i < 20; ++i) {
        // Root's file in a sticky folder is out of the other user's reach:
        // each run starts where the link can be put in place.
        QFile::remove(shared + QStringLiteral("/aliases"));
        const Run result = run({ "-r", "table.csv", "-o", "shared/aliases", "-w", "-x" }, environment(false));
        // Each run meets one of two states. Without a link at the checked moment the write
        // succeeds, and with one it is refused for the link's owner. Any other failure would be an
        // error of the program.
        QVERIFY2(result.exitCode == 0 || result.err.contains("owned by another user"), result.err.constData());
        QCOMPARE(readFile(victim), QByteArray("precious\n"));
        // Owner and mode are looked at as well as the content, since a write through the link
        // might put a new file of the same text in the victim's place.
        QCOMPARE(QFileInfo(victim).ownerId(), 0u);
        QCOMPARE(modeOf(victim), mode_t(0600));
    }
    swapper.kill();
    swapper.waitForFinished();
#else
    QSKIP("links and owners as on POSIX systems");
#endif
}

// Another user swaps the aliases file in a folder of theirs, as fast as
// the system lets them, between a file of theirs and a link to a pipe
// (opened to be read, it would wait for good) or to a file of root's that
// they can't read. Root's runs each end, and never read what the link
// names: no change summary shows it.
void TestQuillet::oldFileSwapLoop_data()
{
    QTest::addColumn<QString>("linkTo"); // "pipe" or "secret"

    QTest::newRow("a link to a pipe") << "pipe";
    QTest::newRow("a link to a file of root's") << "secret";
}

void TestQuillet::oldFileSwapLoop()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, linkTo);
    if (geteuid() != 0)
        QSKIP("needs root and another user");
    QVERIFY(QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Path names are turned into bytes before the fork: the child may use the finished bytes, but
    // must not allocate or call into Qt.
    const QByteArray theirs = QFile::encodeName(dir->filePath(QStringLiteral("theirs")));
    QCOMPARE(::mkdir(theirs.constData(), 0755), 0);
    QCOMPARE(::chown(theirs.constData(), nobody, nobody), 0);
    const QString secret = dir->filePath(QStringLiteral("secret"));
    // The word mallory stands nowhere else, so finding it in a run's output means that the program
    // read this file. Mode 0600 keeps the other user from reading it directly.
    QVERIFY(writeFile(secret, "mallory: secret\n"));
    QCOMPARE(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QByteArray pipe = QFile::encodeName(dir->filePath(QStringLiteral("pipe")));
    QCOMPARE(::mkfifo(pipe.constData(), 0666), 0);
    const QByteArray target = linkTo == QLatin1String("pipe") ? pipe : QFile::encodeName(secret);
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,all,ann\n"));

    // A child that makes the calls itself swaps far more often than a shell that starts ln and mv
    // for each round, and so meets the short gap between check and opening more often.
    const pid_t swapper = ::fork();
    QVERIFY(swapper >= 0);
    if (swapper == 0) {
        // Nothing here but system calls: the test's threads are not in
        // this process.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The group has to change first, since without root's rights the process could no longer
        // change it. _exit() ends the child without running the clean-up of the test program, of
        // which it is a copy.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0 || ::chdir(theirs.constData()) != 0)
            ::_exit(1);
        static const char text[] = "all: bob\n";
        // rename() replaces aliases in one step, so after the first round there is always either
        // the link or the file under that name, with no gap between them.
        for (;;) {
            if (::symlink(target.constData(), "link") == 0)
                ::rename("link", "aliases");
            const int fd = ::open("file", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                if (::write(fd, text, sizeof text - 1) < 0) { }
                ::close(fd);
                ::rename("file", "aliases");
            }
        }
    }
    // A failed check leaves the test at once, and the child would swap on without end. The guard
    // runs on every way out; waitpid() collects the child so that no dead process stays behind.
    const auto stopSwapper = qScopeGuard([swapper] {
        ::kill(swapper, SIGKILL);
        ::waitpid(swapper, nullptr, 0);
    });
    const QStringList write{ "-r", "table.csv", "-o", "theirs/aliases", "-w", "-x" };
    const QStringList check{ "--check", "-r", "table.csv", "-o", "theirs/aliases" };
    // Even rounds check and odd ones write, 50 each. Both read the old file to compare it, and so
    // both can meet the link.
    for (int i = 0; i < 100; ++i) {
        const Run result = run(i % 2 ? write : check, environment(false));
        // Success and refusal are both right, as the state at the moment decides. run() reports -1
        // when its 30 seconds are over, which is what a program waiting on the pipe would come to.
        QVERIFY2(result.exitCode == 0 || result.exitCode == 1, "a run did not end");
        QVERIFY2(!result.out.contains("mallory") && !result.err.contains("mallory"), result.out.constData());
    }
    QCOMPARE(readFile(secret), QByteArray("mallory: secret\n"));
#else
    QSKIP("links, pipes and owners as on Linux");
#endif
}

// The race of the loop above made certain: the link is swapped in right
// before the old file, its path checked, is opened to be read. The run
// ends, reads nothing of what the link names, and refuses a write it
// can't count.
void TestQuillet::oldFileSwappedIn_data()
{
    QTest::addColumn<QString>("linkTo"); // "pipe" or "secret"
    QTest::addColumn<bool>("check");     // --check, else -w -x

    // Two targets, with --check and with -w for each, make four rows.
    for (const char *linkTo : { "pipe", "secret" }) {
        for (const bool check : { true, false })
            QTest::addRow("a link to a %s, %s", linkTo, check ? "--check" : "-w") << linkTo << check;
    }
}

void TestQuillet::oldFileSwappedIn()
{
#ifdef QUILLET_SANITIZED
    QSKIP("the sanitizers' runtime must come first; a preloaded library can't");
#endif
#if defined(QUILLET_FAILREAD_LIBRARY) && defined(Q_OS_LINUX)
    QFETCH(QString, linkTo);
    QFETCH(bool, check);
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(aliases, oldAliases));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("secret")), "mallory: secret\n"));
    QCOMPARE(::mkfifo(QFile::encodeName(dir->filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    const QString swapIn = dir->filePath(QStringLiteral("swap-in"));
    // The link is made under another name first. The library is given its path and puts it over
    // the aliases file at the moment described above.
    QVERIFY(QFile::link(dir->filePath(linkTo), swapIn));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,all,ann\n"));

    QProcessEnvironment env = environment(false);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUILLET_FAILREAD_LIBRARY));
    env.insert(QStringLiteral("QUILLET_SWAP_IN"), swapIn);
    const Run result = run(check ? QStringList{ "--check", "-r", "table.csv" } : QStringList{ "-r", "table.csv", "-w", "-x" },
                           env);
    QCOMPARE(result.exitCode, 1);
    // The refusal is that of an old file whose aliases can't be counted, with the swap as its
    // reason. For --check and for the write the code is the same, 1.
    QVERIFY2(result.err.contains("the aliases of the old file could not be counted (it was replaced while it was "
                                 "checked)"),
             result.err.constData());
    QVERIFY2(!result.out.contains("mallory") && !result.err.contains("mallory"), result.out.constData());
    // The link now stands where the aliases file was. That shows that the swap did take place and
    // that the refused write left it there.
    QCOMPARE(QFileInfo(aliases).symLinkTarget(), dir->filePath(linkTo));
#else
    QSKIP("needs a preloadable library and links as on Linux");
#endif
}

// --import -o replaces a regular file of the user's own, or makes a new
// one, never more readable than the aliases file it comes from.
void TestQuillet::importOutput_data()
{
    QTest::addColumn<QString>("output");  // "fifo", "nobody's file", "nobody's link" or "file"
    QTest::addColumn<uint>("sourceMode");
    QTest::addColumn<uint>("tableMode");  // 0: refused
    QTest::addColumn<QString>("refusal");

    QTest::newRow("pipe") << "fifo" << 0644u << 0u << "it is not a regular file";
    QTest::newRow("another user's file") << "nobody's file" << 0644u << 0u
                                         << "it belongs to another user (uid 65534); give a file of your own";
    QTest::newRow("another user's link") << "nobody's link" << 0644u << 0u << "a symbolic link owned by another user";
    // The table gets 0644 if everyone may read the source, and 0600 in the other rows. Rights of
    // the group alone aren't carried over: 0640 becomes 0600.
    QTest::newRow("source readable by all") << "file" << 0644u << 0644u << QString();
    QTest::newRow("source readable by its group") << "file" << 0640u << 0600u << QString();
    QTest::newRow("source readable by its owner") << "file" << 0600u << 0600u << QString();
}

void TestQuillet::importOutput()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, output);
    QFETCH(uint, sourceMode);
    QFETCH(uint, tableMode);
    QFETCH(QString, refusal);
    if (output.startsWith(QLatin1String("nobody")) && geteuid() != 0)
        QSKIP("needs root to make another user's file");
    const QString source = dir->filePath(QStringLiteral("source"));
    QVERIFY(writeFile(source, "postmaster: root\n"));
    QCOMPARE(::chmod(QFile::encodeName(source).constData(), sourceMode), 0);
    const QString table = dir->filePath(QStringLiteral("table.csv"));
    const QString precious = dir->filePath(QStringLiteral("precious"));
    // The target of nobody's link. The snapshots before and after include it, so a write through
    // the link would show.
    QVERIFY(writeFile(precious, "precious\n"));
    if (output == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(table).constData(), 0666), 0);
    } else if (output == QLatin1String("nobody's file")) {
        QVERIFY(writeFile(table, "old\n"));
        QCOMPARE(::chown(QFile::encodeName(table).constData(), nobody, nobody), 0);
    } else if (output == QLatin1String("nobody's link")) {
        QVERIFY(QFile::link(precious, table));
        // lchown() changes the owner of the link itself; chown() would follow it and give away the
        // file it leads to.
        QCOMPARE(::lchown(QFile::encodeName(table).constData(), nobody, nobody), 0);
    }
    const QMap<QString, QByteArray> before = snapshot();

    // The mask can be read only by setting a new one, so it is set to 0 and put back at once. The
    // program inherits it, and the expected mode below takes it into account: with a mask of 077 a
    // table due to have 0644 gets 0600.
    const mode_t umask = ::umask(0);
    ::umask(umask);
    const Run result = run({ "--import", "source", "-o", "table.csv" }, environment(false));
    if (refusal.isEmpty()) {
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(readFile(table), QByteArray("A,postmaster,root\n"));
        QCOMPARE(modeOf(table), mode_t(tableMode) & ~umask);
    } else {
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.startsWith("quillet: can't write the table table.csv: ") && result.err.contains(refusal.toUtf8()),
                 result.err.constData());
        QCOMPARE(snapshot(), before);
        // For the snapshot any special file is alike, so lstat() makes sure that the pipe is still
        // one and wasn't replaced or followed.
        if (output == QLatin1String("fifo")) {
            struct stat info;
            QCOMPARE(::lstat(QFile::encodeName(table).constData(), &info), 0);
            QVERIFY(S_ISFIFO(info.st_mode));
        }
    }
#else
    QSKIP("pipes, modes and owners as on POSIX systems");
#endif
}

// A table that may be cut short: a file that changes while it is read
// fails the load; a last line without a line end in a row of any kind (the
// cut of a broken pipe or a partial copy) is warned about, and --check then
// exits 2.
void TestQuillet::shortTables_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<int>("cutAt");      // while the file is read; -1: not
    QTest::addColumn<int>("exitCode");   // of -w -x
    QTest::addColumn<int>("checkCode");  // of --check
    QTest::addColumn<QString>("message");

    // The first 10 rows have 28 bytes and the following ones 30, so 67 rows take 280 + 57 * 30 =
    // 1990 bytes. The 10 bytes left are A,list67,m, the beginning of row 68, which is the line
    // that the warning names.
    const QByteArray cut = tableOfSize(100).left(2000);
    const QString warning = QStringLiteral("quillet: warning: CSV line 68: the table ends inside this alias row, "
                                           "without a line end; it may have been cut short.");
    QTest::newRow("pipe cut in an address") << cut << true << -1 << 0 << 2 << warning;
    QTest::newRow("file cut in an address") << cut << false << -1 << 0 << 2 << warning;
    // Rules often stand at the end: a cut there leaves aliases with a rule's
    // bare key, or a rule short of members.
    const QByteArray rulesLast("A,a,list-0\nA,b,list-1\nR,list-0,ann,bob\nR,list-1,carl,da");
    QTest::newRow("file cut in a rule") << rulesLast << false << -1 << 0 << 2
                                        << "quillet: warning: CSV line 4: the table ends inside this rule row, "
                                           "without a line end; it may have been cut short.";
    // The last st-1 is in the key of the last rule, so the table ends with R,li. That is a rule
    // without members, and the alias b keeps the bare key list-1.
    QTest::newRow("pipe cut in a rule key") << rulesLast.left(rulesLast.lastIndexOf("st-1")) << true << -1 << 0 << 2
                                            << "quillet: warning: CSV line 4: the table ends inside this rule row";
    QTest::newRow("comment last, no line end") << QByteArray("A,all,ann\nC,end") << false << -1 << 0 << 2
                                               << "quillet: warning: CSV line 2: the table ends inside this comment "
                                                  "row, without a line end;";
    // A last row of a blank and an empty cell has nothing in it that a cut could have shortened,
    // so there is no warning and --check ends with 0.
    QTest::newRow("blank last, no line end") << QByteArray("A,all,ann\n ,") << false << -1 << 0 << 0 << QString();
#ifndef QUILLET_SANITIZED
    // Unlike the cuts above, this one is certain: the file has 65780 bytes when opened and loses
    // its end after 20000 have been read. That fails the load, so both runs end with 1.
    QTest::newRow("file cut while read") << tableOfSize(2000) << false << 20000 << 1 << 1
                                         << "quillet: Can't read table.csv: it changed while it was read (";
#endif
}

void TestQuillet::shortTables()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, csv);
    QFETCH(bool, pipe);
    QFETCH(int, cutAt);
    QFETCH(int, exitCode);
    QFETCH(int, checkCode);
    QFETCH(QString, message);
    const QString aliases = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(aliases, oldAliases));
    const QString table = dir->filePath(QStringLiteral("table.csv"));
    QProcessEnvironment env = environment(false);
    if (cutAt >= 0) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUILLET_FAILREAD_LIBRARY));
        env.insert(QStringLiteral("QUILLET_FAIL_READ_FILE"), table);
        env.insert(QStringLiteral("QUILLET_FAIL_READ_AFTER"), QString::number(cutAt));
        env.insert(QStringLiteral("QUILLET_FAIL_READ_TRUNCATE"), QStringLiteral("1"));
    }
    const QString name = pipe ? QStringLiteral("-") : QStringLiteral("table.csv");

    QVERIFY(writeFile(table, csv));
    // For a pipe the table's bytes go to standard input and the name is -; the file of the same
    // content then plays no part.
    const Run checked = run({ "--check", "-r", name }, env, QString(), pipe ? csv : QByteArray());
    QCOMPARE(checked.exitCode, checkCode);
    QVERIFY2(message.isEmpty() ? checked.err.isEmpty() : checked.err.contains(message.toUtf8()), checked.err.constData());

    // Written anew, since the first run may have left the file cut short, and the second must
    // start from the whole table as well.
    QVERIFY(writeFile(table, csv));
    const Run written = run({ "-r", name, "-w", "-x" }, env, QString(), pipe ? csv : QByteArray());
    // A warning about a possible cut doesn't stop the write, so the exit code is 0 where --check
    // gives 2. The limits on removals and changes are what holds back a badly shortened table.
    QCOMPARE(written.exitCode, exitCode);
    QVERIFY2(message.isEmpty() ? written.err.isEmpty() : written.err.contains(message.toUtf8()), written.err.constData());
    if (exitCode != 0)
        QCOMPARE(readFile(aliases), oldAliases);
#else
    QSKIP("pipes as on POSIX systems");
#endif
}

// File names are used byte for byte: one that the locale's encoding can't
// carry is refused, not changed; control characters in a name show escaped
// in messages, never reaching the terminal as they are.
void TestQuillet::fileNameBytes()
{
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,all,ann\n"));
    // The bytes are made by printf in the shell, since a QString can't carry the byte ff to the
    // program's arguments unchanged. The prefix exec makes run() go through the shell, and the
    // double quotes keep the result in one word.
    const Run refused = run({ "-r", "table.csv", "-o", "\"$(printf 'o\\377ut')\"", "-w", "-x" }, environment(false),
                            QStringLiteral("exec"));
    QCOMPARE(refused.exitCode, 2);
    // In the message the byte that can't be decoded is shown as U+FFFD, which is ef bf bd in
    // UTF-8. The exit code is that of a faulty command line, and no file has been made under a
    // similar name.
    QVERIFY2(refused.err.startsWith("quillet: the argument \"o\xef\xbf\xbdut\" holds bytes that are not valid in the "
                                    "locale's encoding"),
             refused.err.constData());
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{ "table.csv" });

    // ESC ]0; up to BEL would set the title of many terminals. These characters are valid in a
    // file name, so the name itself is accepted and the load fails just because there is no such
    // file.
    const Run escaped = run({ "-r", "\"$(printf 't\\033]0;x\\007.csv')\"", "-w", "-x" }, environment(false),
                            QStringLiteral("exec"));
    QCOMPARE(escaped.exitCode, 1);
    QVERIFY2(escaped.err.startsWith("quillet: Can't open t\\x1b]0;x\\x07.csv as a CSV file to read.\n"),
             escaped.err.constData());
    QVERIFY(!escaped.err.contains('\033') && !escaped.err.contains('\007'));
}

// A table of 100 aliases whose members are rules kept at the end of the
// sheet, as many keep them, with only the first of these rules.
static QByteArray tableWithRules(int rules)
{
    QByteArray csv;
    for (int i = 0; i < 100; ++i)
        csv += "A,list" + QByteArray::number(i) + ",team" + QByteArray::number(i) + "\n";
    // An alias whose rule is missing delivers to the bare key. With 90 rules list90 to list99 lead
    // to team90 to team99, so 10 aliases differ from those of the full table, and none is missing.
    for (int i = 0; i < rules; ++i)
        csv += "R,team" + QByteArray::number(i) + ",member" + QByteArray::number(i) + "@example.org\n";
    return csv;
}

// A write that removes or changes more of the old file's aliases than
// allowed (by default 10%, but at least 10, each) is refused, and told by
// --check. A table cut short removes the aliases after the cut; cut inside
// its rule rows, it changes the aliases that use the rules after the cut
// to the bare keys, which no one receives.
void TestQuillet::removalGuard_data()
{
    // Each row converts oldTable first and then tries to replace the result with table. Where
    // refusal is empty, lastLine is compared with the end of the new file.
    QTest::addColumn<QByteArray>("oldTable");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("lastLine"); // of the file written
    QTest::addColumn<QString>("refusal");     // empty: written

    // The last line that a table of n aliases gives: for 90 it is list89 with member89, as the
    // numbers begin at 0.
    const auto last = [](int n) { return "list" + QByteArray::number(n - 1) + ":\tmember" + QByteArray::number(n - 1) + "@example.org"; };
    // The limit itself is still allowed: 10 of 100 go through, 11 in the next row don't.
    QTest::newRow("10 of 100") << tableOfSize(100) << tableOfSize(90) << QString() << last(90) << QString();
    QTest::newRow("11 of 100") << tableOfSize(100) << tableOfSize(89) << QString() << QByteArray()
                               << "it would remove 11 of the 100 aliases of the old file, more than the 10 allowed";
    // A tenth of 20 would be 2, but at least 10 may go, so half of a small file can be removed
    // without an option.
    QTest::newRow("10 of 20, the default's floor") << tableOfSize(20) << tableOfSize(10) << QString() << last(10) << QString();
    QTest::newRow("11 of 20") << tableOfSize(20) << tableOfSize(9) << QString() << QByteArray()
                              << "it would remove 11 of the 20 aliases of the old file, more than the 10 allowed";
    // A share is rounded down: 10% of 105 allows 10, not 11.
    QTest::newRow("11 of 105") << tableOfSize(105) << tableOfSize(94) << QString() << QByteArray()
                               << "it would remove 11 of the 105 aliases of the old file, more than the 10 allowed";
    QTest::newRow("11 of 100 allowed") << tableOfSize(100) << tableOfSize(89) << "--max-removed 11" << last(89) << QString();
    // A share given by the user has no such floor: 5% of 100 is 5, and 6 are refused although the
    // default would have let them pass.
    QTest::newRow("6 of 100 over 5%") << tableOfSize(100) << tableOfSize(94) << "--max-removed 5%" << QByteArray()
                                      << "it would remove 6 of the 100 aliases of the old file, more than the 5 allowed";
    QTest::newRow("all but one allowed") << tableOfSize(100) << tableOfSize(1) << "--max-removed all" << last(1) << QString();
    QTest::newRow("all but one allowed as 100%") << tableOfSize(100) << tableOfSize(1) << "--max-removed 100%" << last(1)
                                                 << QString();

    // In a table cut inside its rules all aliases are still there, so the file ends with list99,
    // and without its rule that leads to the bare key.
    const QByteArray cutInRules = "list99:\tteam99";
    QTest::newRow("10 of 100 changed") << tableWithRules(100) << tableWithRules(90) << QString() << cutInRules << QString();
    QTest::newRow("cut inside the rules") << tableWithRules(100) << tableWithRules(40) << QString() << QByteArray()
                                          << "it would change 60 of the 100 aliases of the old file, more than the 10 allowed";
    QTest::newRow("60 of 100 changed allowed") << tableWithRules(100) << tableWithRules(40) << "--max-changed 60"
                                               << cutInRules << QString();
    QTest::newRow("60 of 100 changed over 50%") << tableWithRules(100) << tableWithRules(40) << "--max-changed 50%"
                                                << QByteArray()
                                                << "it would change 60 of the 100 aliases of the old file, more than the 50 allowed";
    QTest::newRow("all changed allowed") << tableWithRules(100) << tableWithRules(0) << "--max-changed all" << cutInRules
                                         << QString();
    // The two limits are separate. Lifting the one for removals leaves the 60 changed aliases
    // under the default limit of 10 for changes.
    QTest::newRow("removals allowed, changes not") << tableWithRules(100) << tableWithRules(40) << "--max-removed all"
                                                   << QByteArray()
                                                   << "it would change 60 of the 100 aliases of the old file, more than the 10 allowed";
}

void TestQuillet::removalGuard()
{
    QFETCH(QByteArray, oldTable);
    QFETCH(QByteArray, table);
    QFETCH(QString, option);
    QFETCH(QByteArray, lastLine);
    QFETCH(QString, refusal);
    QVERIFY(writeFile(dir->filePath(QStringLiteral("old.csv")), oldTable));
    // The old file is made by the program itself, so that the two conversions differ in nothing
    // but the tables.
    QCOMPARE(run({ "-r", "old.csv", "-w", "-x" }, environment(false)).exitCode, 0);
    const QByteArray old = readFile(dir->filePath(QStringLiteral("aliases")));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), table));
    // An option with its argument, such as --max-removed 5%, is kept as one text in the table of
    // rows and becomes two arguments here.
    const QStringList extra = option.isEmpty() ? QStringList() : option.split(QLatin1Char(' '));

    // --check must come before the write, which may replace the old file; afterwards there would
    // be nothing left to remove or change. The two must agree on whether the write is allowed.
    const Run checked = run(QStringList{ "--check", "-r", "table.csv" } + extra, environment(false));
    QCOMPARE(checked.exitCode, refusal.isEmpty() ? 0 : 1);
    const Run written = run(QStringList{ "-r", "table.csv", "-w", "-x" } + extra, environment(false));
    QCOMPARE(written.exitCode, refusal.isEmpty() ? 0 : 1);
    if (refusal.isEmpty()) {
        QVERIFY2(checked.err.isEmpty() && written.err.isEmpty(), written.err.constData());
        QVERIFY(readFile(dir->filePath(QStringLiteral("aliases"))).endsWith(lastLine + '\n'));
    } else {
        QVERIFY2(checked.err.startsWith("quillet: -w would not write \"aliases\": " + refusal.toUtf8()),
                 checked.err.constData());
        QVERIFY2(written.err.startsWith("quillet: \"aliases\" was not written: " + refusal.toUtf8()),
                 written.err.constData());
        // The hint has to name the option that lifts the limit in question, and not the other one,
        // which would change nothing.
        const QByteArray hint = refusal.startsWith(QLatin1String("it would remove")) ? "allow that with --max-removed N"
                                                                                      : "allow that with --max-changed N";
        QVERIFY2(checked.err.contains(hint) && written.err.contains(hint), written.err.constData());
        QCOMPARE(readFile(dir->filePath(QStringLiteral("aliases"))), old);
    }
}

// --rebuild builds Postfix's map after a write and asks it for every alias;
// a rebuild that leaves the map stale fails, keeps the written file, and is
// tried again by the next run. A private configuration keeps the machine's
// own out of it.
void TestQuillet::rebuildsTheMap()
{
    if (QStandardPaths::findExecutable(QStringLiteral("postalias"), { QStringLiteral("/usr/sbin") }).isEmpty())
        QSKIP("needs Postfix's postalias");
    const QString config = dir->filePath(QStringLiteral("postfix"));
    const QString fake = dir->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(config) && QDir().mkpath(fake));
    // MAIL_CONFIG points Postfix's tools at this directory, so they take their settings from this
    // short file instead of the machine's.
    QVERIFY(writeFile(config + QStringLiteral("/main.cf"), "compatibility_level = 3.6\n"));
    // A postalias that builds nothing, as one that failed quietly would.
    QVERIFY(writeFile(fake + QStringLiteral("/postalias"), "#!/bin/sh\nexit 0\n"));
    QVERIFY(QFile::setPermissions(fake + QStringLiteral("/postalias"), QFile::ReadOwner | QFile::ExeOwner));
    QProcessEnvironment env = environment(false);
    env.insert(QStringLiteral("MAIL_CONFIG"), config);
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
    QProcessEnvironment broken = env;
    broken.insert(QStringLiteral("PATH"), fake + QStringLiteral(":/usr/sbin:/usr/bin:/sbin:/bin"));
    const QStringList write{ "-r", "table.csv", "-w", "-x", "--rebuild", "--mail-system", "postfix" };
    // Asks the map and not the text file: postalias -q looks the name up in what was built. It
    // uses env, with the real postalias, even after a run with the broken one.
    const auto asked = [&](const QString &name) {
        QProcess query;
        query.setProcessEnvironment(env);
        query.setWorkingDirectory(dir->path());
        query.start(QStringLiteral("postalias"), { QStringLiteral("-q"), name, QStringLiteral("aliases") });
        query.waitForFinished();
        return query.readAllStandardOutput();
    };

    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,plain,ann,bob\nA,Team Lead,carl\n"));
    Run result = run(write, env);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());
    // The alias is written Team Lead, but Postfix keeps and asks its aliases in small letters, so
    // the question is put that way. It also shows that a name with a blank gets into the map.
    QCOMPARE(asked(QStringLiteral("team lead")), QByteArray("carl\n"));

    QVERIFY(writeFile(dir->filePath(QStringLiteral("table.csv")), "A,plain,ann,dave\nA,Team Lead,carl\n"));
    result = run(write, broken);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains("aliases.db") && result.err.contains("aliases is written"), result.err.constData());
    // File and map now disagree: the file has dave, while the map still answers with bob. The new
    // file isn't taken back for the sake of the map.
    QVERIFY(readFile(dir->filePath(QStringLiteral("aliases"))).contains("plain:\tann, dave"));
    QCOMPARE(asked(QStringLiteral("plain")), QByteArray("ann, bob\n"));

    // The table and the aliases file agree, so the stale map is the one thing left to report, and
    // it counts as a warning with exit code 2.
    result = run({ "--check", "-r", "table.csv", "--mail-system", "postfix" }, env);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains("older than aliases"), result.err.constData());

    // The file is as the table says; the stale map alone is rebuilt.
    result = run(write, env);
    // With an unchanged table the file isn't written again, so a rebuild tied to a fresh write
    // would leave the map stale for good. This run repairs it.
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(asked(QStringLiteral("plain")), QByteArray("ann, dave\n"));

    // Exim reads the file itself; Sendmail's map can't be asked yet.
    result = run({ "-r", "table.csv", "-w", "-x", "--rebuild", "--mail-system", "exim" }, broken);
    QCOMPARE(result.exitCode, 0);
    result = run({ "-r", "table.csv", "-w", "-x", "--rebuild", "--mail-system", "sendmail" }, env);
    // Refused like a faulty command line, with 2 and not 1: a rebuild that can't be confirmed
    // isn't offered for this system.
    QCOMPARE(result.exitCode, 2);
}

QTEST_MAIN(TestQuillet)
#include "tst_quillet.moc"
