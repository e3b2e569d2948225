/*
 * Tests writing the aliases file: its header, its encoding, and above all that a write which fails
 * or is refused leaves the old file alone. Most tests load a table into a Conversion, call
 * makeAliases(), which writes "aliases" in the current directory, and then check the file, the
 * messages and what else lies in the directory. init() and cleanup() give each data row a fresh
 * current directory for this. Messages pile up in the Conversion until taken, so tests that
 * compare them exactly take those of the load first.
 */
#include "core/aliases/aliaswriter.h"
#include "core/conversion.h"
#include "testsupport.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

class TestAliasWriter : public QObject
{
    Q_OBJECT

private slots:
    void writerAlone();
    void init();
    void cleanup();
    void headerAndLines();
    void headerEscapesFileName_data();
    void headerEscapesFileName();
    void unencodableCharacter_data();
    void unencodableCharacter();
    void refusesWithoutAliasLines_data();
    void refusesWithoutAliasLines();
    void shorterFileReplacesLonger();
    void sameLinesLeaveFile_data();
    void sameLinesLeaveFile();
    void changesWhileWritten_data();
    void changesWhileWritten();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();

private:
    QStringList reported(Conversion &conversion);
    QScopedPointer<QTemporaryDir> dir;
    // Where the process stood before init() moved it; cleanup() goes back there before the
    // temporary directory is removed.
    QString startDir;
};

// Compared byte for byte after a refused or failed write. It differs from what any table here
// gives, so a write that went through by mistake shows.
static const QByteArray oldContent = "# the old aliases file\npostmaster:\troot\n";

// Qt Test calls this before each data row, so no row sees the files of another. The tests can use
// bare names such as "aliases" because the current directory is the new one.
void TestAliasWriter::init()
{
    startDir = QDir::currentPath();
    dir.reset(new QTemporaryDir);
    QVERIFY(QDir::setCurrent(dir->path()));
}

// Runs after a failed row too, so it undoes whatever a row may have changed. The encoding goes
// back to its default, the process leaves the directory, and the directory gets its write
// permission back, without which its files couldn't be deleted; only then is it removed.
void TestAliasWriter::cleanup()
{
    TextEncoding::setLocale(TextEncoding());
    QVERIFY(QDir::setCurrent(startDir));
    // A test may have left a directory without write permission.
    QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dir.reset();
}

// The messages as "kind|text" (kinds: line, info, warning, error, detail).
QStringList TestAliasWriter::reported(Conversion &conversion)
{
    // Indexed by the message kind, so the words must stand in the order of the kinds in Message.
    static const char *const kinds[] = { "line", "info", "warning", "error", "detail" };
    QStringList texts;
    for (const Message &message : conversion.takeMessages())
        texts.append(QLatin1String(kinds[message.kind]) + QLatin1Char('|') + message.text);
    return texts;
}

void TestAliasWriter::headerAndLines()
{
    const QString csvName = QString::fromUtf8("tëam.csv");
    QVERIFY(writeFile(csvName, "R,team,ann,bob\nA,all,team\n\nC,jürg\n"));
    Conversion conversion;
    QVERIFY(conversion.load(csvName));
    conversion.takeMessages();
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(conversion.makeAliases());
    const QDateTime after = QDateTime::currentDateTime();

    QVERIFY(!conversion.writeFailed());
    const QByteArray written = readFile(QStringLiteral("aliases"));
    // Five header lines come first, the fourth holding the date, then the alias lines. The rule
    // row leaves no trace but its members in "all", and the empty row stays as a blank line.
    const QRegularExpression layout(QStringLiteral(
            "^#\n#aliases made by quillet\n#   from tëam\\.csv\n#   on   (\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d)\n#\n"
            "all:\tann, bob\n\n# jürg \n$"));
    const QRegularExpressionMatch match = layout.match(QString::fromUtf8(written));
    QVERIFY2(match.hasMatch(), written.constData());
    QVERIFY(!written.startsWith("\xef\xbb\xbf"));
    QVERIFY(!written.contains('\r'));

    // The date is the one of the write.
    const QDateTime stamped = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    // The header holds whole seconds, so the start time is cut to its second first. A write begun
    // at 12:00:00.700 is stamped 12:00:00, which would otherwise look too early.
    QVERIFY(stamped >= before.addMSecs(-before.time().msec()) && stamped <= after);

    // There was no aliases file before, so the report has no change summary.
    QCOMPARE(reported(conversion), QStringList({ "info|", "info|**", "info|** aliases", "info|** Finished",
                                                 "info|**", "info|" }));
}

// Any character but "/" may stand in a file name; none may start a line of
// the aliases file.
void TestAliasWriter::headerEscapesFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    // Left as they are, the line breaks would end the comment line and put "root:" and "|cmd" on
    // lines of their own, where the mail system would read them.
    QTest::newRow("line break") << "t\nroot:\n|cmd\n#.csv" << "t\\nroot:\\n|cmd\\n#.csv";
    QTest::newRow("carriage return and tab") << "a\rb\tc.csv" << "a\\rb\\tc.csv";
    // The literal is split after \x01 because the b would otherwise be read as a further hex
    // digit. The bytes c2 85 are the one character U+0085, so the header shows its code, \x85, and
    // not its two bytes.
    QTest::newRow("other controls") << QString::fromUtf8("a\x01" "b\x7f\xc2\x85.csv") << "a\\x01b\\x7f\\x85.csv";
    // Above U+00FF the escape has four digits and a u.
    QTest::newRow("line separator") << QString::fromUtf8("a\xe2\x80\xa8" "b.csv") << "a\\u2028b.csv";
    QTest::newRow("letters and blanks stay") << QString::fromUtf8("Jürg's list 2.csv") << QString::fromUtf8("Jürg's list 2.csv");
}

void TestAliasWriter::headerEscapesFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    // The table comes from a buffer with the name given beside it, so no file with such a name has
    // to be created.
    QBuffer table;
    table.setData("A,all,ann\n");
    QVERIFY(table.open(QIODevice::ReadOnly));
    Conversion conversion;
    QVERIFY(conversion.load(&table, name));
    QVERIFY(conversion.makeAliases());
    const QStringList lines = QString::fromUtf8(readFile(QStringLiteral("aliases"))).split(QLatin1Char('\n'));
    // Five header lines, one alias line and the empty piece after the last line end make 7. A line
    // break that slipped through would make it more.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.at(2), QStringLiteral("#   from ") + shown);
    QCOMPARE(lines.at(5), QStringLiteral("all:\tann"));
}

// A character the output encoding can't encode fails the write, naming the
// line, instead of a "?" in an address.
void TestAliasWriter::unencodableCharacter_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QByteArray>("written"); // the alias lines, or empty when the write fails
    QTest::addColumn<QString>("reason");

    QTest::newRow("Latin-1 letters") << QByteArray("A,caf\xc3\xa9,ann\n") << QByteArray("caf\xe9:\tann\n") << QString();
    QTest::newRow("euro sign") << QByteArray("A,all,ann\nA,eur,\xe2\x82\xacuro\n") << QByteArray()
                               << "its line 7 holds \"\u20ac\" (U+20AC), which the output encoding ISO-8859-1 can't encode";
    // The character is a surrogate pair in a QString, yet it is reported as one character with its
    // full code. It stands in a comment row, so comments are held to the encoding too.
    QTest::newRow("outside the basic plane") << QByteArray("C,\xf0\x9f\x98\x80\nA,all,ann\n") << QByteArray()
                                             << "its line 6 holds \"\U0001F600\" (U+1F600), which the output encoding "
                                                "ISO-8859-1 can't encode";
    // Written in chunks of 1 Mi characters: the line is counted across them.
    QByteArray many;
    // Most lines take 30 characters, so the 60000 come to about 1.8 million and the euro sign
    // falls past the first chunk. Its line is 5 + 60000 + 1 = 60006.
    for (int i = 0; i < 60000; ++i)
        many += "A,list" + QByteArray::number(i) + ",member@example.org\n";
    QTest::newRow("past the first chunk") << many + "C,\xe2\x82\xac\n" << QByteArray()
                                          << "its line 60006 holds \"\u20ac\" (U+20AC), which the output encoding "
                                             "ISO-8859-1 can't encode";
}

void TestAliasWriter::unencodableCharacter()
{
    QFETCH(QByteArray, csv);
    QFETCH(QByteArray, written);
    QFETCH(QString, reason);
    QVERIFY(writeFile(QStringLiteral("aliases"), oldContent));
    QVERIFY(writeFile(QStringLiteral("table.csv"), csv));
    Conversion conversion;
    QVERIFY(conversion.load(QStringLiteral("table.csv")));
    conversion.takeMessages();

    // This setting outlasts the Conversion, so cleanup() puts it back for the rows that follow.
    TextEncoding::setLocale(TextEncoding::named("ISO-8859-1"));
    const bool ok = conversion.makeAliases();
    const QByteArray content = readFile(QStringLiteral("aliases"));
    if (reason.isEmpty()) {
        QVERIFY(ok);
        // Only the end is compared, from the last header line on, because the header holds the
        // date. The bytes must be Latin-1 here: the two bytes c3 a9 of the table become the single
        // e9.
        QVERIFY2(content.endsWith("\n#\n" + written), content.constData());
    } else {
        QVERIFY(!ok);
        QCOMPARE(content, oldContent);
        const QStringList messages = reported(conversion);
        QVERIFY2(messages.contains(
                QStringLiteral("error|\"aliases\" was not written: %1. The old file is unchanged.").arg(reason)),
                 qPrintable(messages.join(QLatin1Char('\n'))));
    }
    // Holds for success and failure alike: no temporary file may stay behind, not even a hidden
    // one.
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({ "aliases", "table.csv" }));
}

// A table that gives no alias line (another separator, unknown row kinds,
// not a table at all), a failed load or no load at all never replaces the
// aliases file.
void TestAliasWriter::refusesWithoutAliasLines_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("reason");

    // Two values of the csv column are markers for the test: empty bytes mean that nothing is
    // loaded, and "missing" that a file which doesn't exist is. The empty table below therefore
    // holds a line end.
    QTest::newRow("no load") << QByteArray() << "no table has been loaded";
    QTest::newRow("failed load") << QByteArray("missing") << "the last load failed";
    // Fields are split at commas, so "A;bob;ann" is a single field and no known row kind.
    QTest::newRow("semicolons") << QByteArray("A;bob;ann\nA;carl;dan\n") << "the table table.csv gave no alias line";
    // This table does give lines, a comment and a blank, but none of them is an alias.
    QTest::newRow("comments only") << QByteArray("C,old list\n\n") << "the table table.csv gave no alias line";
    QTest::newRow("empty table") << QByteArray("\n") << "the table table.csv gave no alias line";
}

void TestAliasWriter::refusesWithoutAliasLines()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, reason);
    QVERIFY(writeFile(QStringLiteral("aliases"), oldContent));
    Conversion conversion;
    if (csv == "missing") {
        QVERIFY(!conversion.load(QStringLiteral("missing.csv")));
    } else if (!csv.isEmpty()) {
        QVERIFY(writeFile(QStringLiteral("table.csv"), csv));
        QVERIFY(conversion.load(QStringLiteral("table.csv")));
    }
    // The refusal is known before a write is tried, and the write must then agree with it.
    QVERIFY(!conversion.canWrite());
    conversion.takeMessages();

    QVERIFY(!conversion.makeAliases());
    QVERIFY(conversion.writeFailed());
    QCOMPARE(readFile(QStringLiteral("aliases")), oldContent);
    QVERIFY(reported(conversion).contains(QStringLiteral("error|\"aliases\" was not written: %1. The old file is unchanged.").arg(reason)));
}

void TestAliasWriter::shorterFileReplacesLonger()
{
    QVERIFY(writeFile(QStringLiteral("long.csv"), "A,a,1\nA,b,2\nA,c,3\nA,d,4\n"));
    QVERIFY(writeFile(QStringLiteral("short.csv"), "A,z,9\n"));
    Conversion conversion;
    conversion.load(QStringLiteral("long.csv"));
    QVERIFY(conversion.makeAliases());
    // The same Conversion loads again, so the second table must replace the first and not add to
    // it.
    conversion.load(QStringLiteral("short.csv"));
    QVERIFY(conversion.makeAliases());
    const QByteArray written = readFile(QStringLiteral("aliases"));
    QVERIFY2(written.endsWith("\n#\nz:\t9\n"), written.constData());
    // Five header lines and one alias line. If the new bytes were laid over the longer file
    // without cutting it, the rest of the old aliases would follow.
    QCOMPARE(written.count('\n'), 6);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden),
             QStringList({ "aliases", "long.csv", "short.csv" }));
}

void TestAliasWriter::sameLinesLeaveFile_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<bool>("left");
    QTest::addColumn<QString>("summary");

    const QByteArray header = "#\n#aliases made by quillet\n#   from t.csv\n#   on   1999/01/01 00:00:00\n#\n";
    const QByteArray lines = "sales:\tann, bob\nadmin:\troot\n";
    QTest::newRow("same lines, another date") << header + lines << true << "+0 added, -0 removed, ~0 changed";
    // Only the date may differ. Another table name makes the header differ, so the file is written
    // again although no alias changed.
    QTest::newRow("another table") << QByteArray(header).replace("t.csv", "u.csv") + lines << false << "+0 added, -0 removed, ~0 changed";
    QTest::newRow("another header") << QByteArray(header).replace("made by", "made  by") + lines << false << "+0 added, -0 removed, ~0 changed";
    QTest::newRow("no header") << lines << false << "+0 added, -0 removed, ~0 changed";
    QTest::newRow("a member changed") << header + "sales:\tann, carl\nadmin:\troot\n" << false << "+0 added, -0 removed, ~1 changed";
    // The members are the same without the blank after the comma: the bytes differ, so the file is
    // written, but the summary counts no change.
    QTest::newRow("spelled otherwise") << header + "sales:\tann,bob\nadmin:\troot\n" << false << "+0 added, -0 removed, ~0 changed";
    QTest::newRow("a line more") << header + lines + "old:\tx\n" << false << "+0 added, -1 removed, ~0 changed";
    QTest::newRow("no final line end") << header + lines.chopped(1) << false << "+0 added, -0 removed, ~0 changed";
}

// A write that would give the old file's bytes again, its header's date
// aside, leaves the file as it is: same bytes, same time.
void TestAliasWriter::sameLinesLeaveFile()
{
    QFETCH(QByteArray, old);
    QFETCH(bool, left);
    QFETCH(QString, summary);
    QVERIFY(writeFile(QStringLiteral("t.csv"), "R,staff,ann,bob\nA,sales,staff\nA,admin,root\n"));
    QVERIFY(writeFile(QStringLiteral("aliases"), old));
    {
        QFile file(QStringLiteral("aliases"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A time well in the past, so a rewritten file is sure to be newer. The block closes the
        // file before the conversion reads it.
        QVERIFY(file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC), QFileDevice::FileModificationTime));
    }
    // Read back instead of taken as the time set above, as a file system may store it more
    // coarsely.
    const QDateTime oldTime = QFileInfo(QStringLiteral("aliases")).lastModified();

    Conversion conversion;
    QVERIFY(conversion.load(QStringLiteral("t.csv")));
    QVERIFY(conversion.makeAliases());
    QCOMPARE(conversion.fileLeftAsItWas(), left);
    const QStringList messages = reported(conversion);
    QCOMPARE(messages.contains(QStringLiteral("info|\"aliases\" already holds these aliases; it was left as it was.")), left);
    // The summary is reported whether or not the file was written again.
    QVERIFY2(messages.contains(QStringLiteral("info|") + summary), qPrintable(messages.join(QLatin1Char('\n'))));
    const QByteArray now = readFile(QStringLiteral("aliases"));
    if (left) {
        QCOMPARE(now, old);
        QCOMPARE(QFileInfo(QStringLiteral("aliases")).lastModified(), oldTime);
    } else {
        QVERIFY(QFileInfo(QStringLiteral("aliases")).lastModified() > oldTime);
        QVERIFY(now.endsWith("\n#\nsales:\tann, bob\nadmin:\troot\n"));
    }
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList({ "aliases", "t.csv" }));
}

void TestAliasWriter::changesWhileWritten_data()
{
    QTest::addColumn<QByteArray>("from"); // in the file written from the table
    QTest::addColumn<QByteArray>("to");   // in the old file

    QTest::newRow("first alias") << QByteArray("a0:\tm0-0") << QByteArray("a0:\tx");
    // Lines up to here take at most 37 bytes, about 1.8 million in all, so the first difference
    // lies beyond the first megabyte.
    QTest::newRow("past the first megabyte") << QByteArray("a50000:\tm") << QByteArray("a50000:\tx, m");
    QTest::newRow("last alias") << QByteArray("a69999:\tm69999-0") << QByteArray("a69999:\tx");
    QTest::newRow("last alias missing") << QByteArray("a69999:\tm69999-0, m69999-1, m69999-2\n") << QByteArray();
    QTest::newRow("one alias more") << QByteArray("a69999:\tm69999-0, m69999-1, m69999-2\n")
                                    << QByteArray("a69999:\tm69999-0, m69999-1, m69999-2\nold:\tx\n");
    QTest::newRow("another header") << QByteArray("from t.csv") << QByteArray("from other.csv");
    // The old file now starts with an alias a7 in place of its first two header lines, and the
    // usual a7 still follows further down.
    QTest::newRow("no header, a change") << QByteArray("#\n#aliases made by quillet\n") << QByteArray("a7: x\n");
    // Here a5 moves behind an early second a20000, in capitals and continued on an indented line,
    // so the files can't be matched line by line.
    QTest::newRow("continued, moved") << QByteArray("a5:\tm5-0, m5-1, m5-2\n")
                                      << QByteArray("a20000:\tnew\nA5: m5-0,\n  m5-1, m5-2\n");
    // One member of 3 MiB makes this line longer than the whole new file, so it can't fit into a
    // buffer of a megabyte or two.
    QTest::newRow("a long line before") << QByteArray("a2:\tm2-0")
                                        << QByteArray("a2:\tm2-0, ") + QByteArray(3 << 20, 'y') + " m2-0";
}

// The change summary of a write, made while the lines are written from
// where they first differ from the old file's, is the comparison of the
// whole files.
void TestAliasWriter::changesWhileWritten()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QByteArray csv;
    // Makes a file of about 2.5 million bytes, enough for the check below that it passes 2 MiB.
    for (int i = 0; i < 70000; ++i)
        csv += QStringLiteral("A,a%1,m%1-0,m%1-1,m%1-2\n").arg(i).toUtf8();
    QVERIFY(writeFile(QStringLiteral("t.csv"), csv));
    Conversion conversion;
    QVERIFY(conversion.load(QStringLiteral("t.csv")));
    conversion.setRemovalGuard(RemovalGuard::off());
    QVERIFY(conversion.makeAliases());
    QByteArray old = readFile(QStringLiteral("aliases"));
    QVERIFY(old.size() > (1 << 21));
    // Without this, a text that isn't found would give indexOf() -1 and the row would test nothing
    // useful.
    QVERIFY(old.contains(from));
    // Replaces by position, so only the first match changes.
    old.replace(old.indexOf(from), from.size(), to);
    QVERIFY(writeFile(QStringLiteral("aliases"), old));
    // The comparison that serves as reference reads this copy, never the file that the second
    // write replaces.
    QVERIFY(writeFile(QStringLiteral("old"), old));

    const AliasDiff whole = AliasDiff::compare(QStringLiteral("old"), conversion.lines());
    QVERIFY(whole.compared());
    conversion.takeMessages();
    QVERIFY(conversion.makeAliases());
    QVERIFY(!conversion.fileLeftAsItWas());
    QStringList reported;
    for (const Message &message : conversion.takeMessages()) {
        // The summary is the info message that starts with "+", as in "+0 added, -1 removed, ~0
        // changed"; the details have a kind of their own.
        if (message.kind == Message::Info && message.text.startsWith(QLatin1Char('+')))
            reported.append(message.text);
        else if (message.kind == Message::Detail)
            reported.append(message.text);
    }
    QCOMPARE(reported, QStringList(whole.summary()) + whole.details());
    // Keeps the test from passing on two empty comparisons: each row must change some alias,
    // except the one that alters only the header. The tag is compared as a QByteArray so that its
    // text counts and not its address.
    QVERIFY(whole.summary() != QStringLiteral("+0 added, -0 removed, ~0 changed") || QTest::currentDataTag() == QByteArray("another header"));
}

void TestAliasWriter::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a directory in the way") << "directory" << "it is not a regular file";
    QTest::newRow("read-only directory") << "read-only" << "can't open it to write";
    QTest::newRow("write error") << "write error" << "a write failed or was cut short";
    QTest::newRow("failed load") << "failed load" << "the last load failed";
}

void TestAliasWriter::failedWriteKeepsOldFile()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    QVERIFY(writeFile(QStringLiteral("good.csv"), "A,all,ann,bob\n"));
    Conversion conversion;
    QVERIFY(conversion.load(QStringLiteral("good.csv")));

    const bool directory = how == QLatin1String("directory");
    if (directory)
        QVERIFY(QDir().mkdir(QStringLiteral("aliases")));
    else
        QVERIFY(writeFile(QStringLiteral("aliases"), oldContent));

#ifdef Q_OS_UNIX
    struct rlimit oldLimit;
    // Kept so that the limit can be put back right after the write.
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    if (how == QLatin1String("read-only")) {
        // Root passes over permission bits, so the write would succeed.
        if (geteuid() == 0)
            QSKIP("root writes into read-only directories");
        // The old file itself stays writable. What fails is creating a file in the directory.
        QVERIFY(QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    } else if (how == QLatin1String("write error")) {
        // A full disk, as far as the writer can tell: writes past 40 bytes
        // fail, and the first one is cut short.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = oldLimit;
        // The first two header lines take 27 bytes and the third 18 more, so the write is cut
        // within the header, before any alias. Only the soft limit is lowered, as an ordinary
        // process can raise that again. SIGXFSZ is ignored because it would end the process
        // instead of letting the write fail.
        limit.rlim_cur = 40;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
#else
    if (how == QLatin1String("read-only") || how == QLatin1String("write error"))
        QSKIP("needs POSIX permissions and limits");
#endif
    // A good table was loaded before, and it must not be written in place of the one that failed.
    if (how == QLatin1String("failed load"))
        conversion.load(QStringLiteral("missing.csv"));
    conversion.takeMessages();

    QVERIFY(!conversion.makeAliases());
#ifdef Q_OS_UNIX
    // The limit and the signal belong to the whole process, so they are restored for the checks
    // and rows that follow.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, SIG_DFL);
#endif

    QVERIFY(conversion.writeFailed());
    if (directory)
        QVERIFY(QFileInfo(QStringLiteral("aliases")).isDir());
    else
        QCOMPARE(readFile(QStringLiteral("aliases")), oldContent);
    const QStringList entries = QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Just "aliases" and good.csv; a third entry would be a leftover of the failed write.
    QVERIFY2(entries.size() == 2, qPrintable(entries.join(QLatin1Char(' '))));

    const QStringList messages = reported(conversion);
    QCOMPARE(messages.size(), 6);
    QCOMPARE(messages.mid(0, 3), QStringList({ "info|", "info|**", "info|** aliases" }));
    const QString error = QStringLiteral("error|\"aliases\" was not written: ") + reason;
    // Only the start and the end are fixed, so further detail may stand between the reason and the
    // closing sentence.
    QVERIFY2(messages.at(3).startsWith(error) && messages.at(3).endsWith(QStringLiteral(". The old file is unchanged.")),
             qPrintable(messages.at(3)));
    QCOMPARE(messages.mid(4), QStringList({ "info|**", "info|" }));
}

// The writer on its own: the header and the lines of a table built here,
// then, the same lines again, no change.
void TestAliasWriter::writerAlone()
{
    Table rows = numbered(TextTable{ { "A", "n", "m" }, { "A", "v", "|/bin/x a" } });
    MemberForms forms;
    forms.find(rows);
    Warnings warnings;
    const QVector<int> noKeys;
    AliasLines lines(rows, noKeys, forms, warnings);
    lines.build();
    // Hides the member of the same name. The path is a full one, so this test doesn't rest on the
    // current directory.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aliases"));
    AliasWriter writer(lines, QStringLiteral("t.csv"));
    QVERIFY2(writer.write(path), qPrintable(writer.errorString()));
    const QList<QByteArray> written = readFile(path).split('\n');
    QCOMPARE(written.mid(0, 3), (QList<QByteArray>{ "#", "#aliases made by quillet", "#   from t.csv" }));
    // Skips the date at index 3 and the closing "#" at index 4. The last, empty piece comes from
    // the final line end.
    QCOMPARE(written.mid(5), (QList<QByteArray>{ "n:\tm", "v:\t\"|/bin/x a\"", "" }));
    // The first write found no file to compare with. The second finds the one just written, so it
    // reports a comparison without changes and leaves the file.
    QVERIFY(!writer.changes().compared());
    QVERIFY(writer.write(path));
    QVERIFY(writer.leftAsItWas());
    QVERIFY(writer.changes().compared());
    QCOMPARE(writer.changes().summary(), QStringLiteral("+0 added, -0 removed, ~0 changed"));
}

QTEST_GUILESS_MAIN(TestAliasWriter)
#include "tst_aliaswriter.moc"
