#include "body/body.h"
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
    void init();
    void cleanup();
    void headerAndLines();
    void headerOnlyWithoutLoad();
    void shorterFileReplacesLonger();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();

private:
    QStringList shown(Body &body);
    QScopedPointer<QTemporaryDir> dir;
    QString startDir;
};

static const QByteArray oldContent = "# the old aliases file\npostmaster:\troot\n";

void TestAliasWriter::init()
{
    startDir = QDir::currentPath();
    dir.reset(new QTemporaryDir);
    QVERIFY(QDir::setCurrent(dir->path()));
}

void TestAliasWriter::cleanup()
{
    QVERIFY(QDir::setCurrent(startDir));
    // A test may have left a directory without write permission.
    QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dir.reset();
}

QStringList TestAliasWriter::shown(Body &body)
{
    return shownBlocks(body.findChild<QTextEdit *>(QStringLiteral("LogDisp"))->document());
}

void TestAliasWriter::headerAndLines()
{
    const QString csvName = QString::fromUtf8("tëam.csv");
    QVERIFY(writeFile(csvName, "R,team,ann,bob\nA,all,team\n\nC,jürg\n"));
    Body body;
    body.csvFileSelected(csvName);
    const QDateTime before = QDateTime::currentDateTime();
    body.makeAliases();
    const QDateTime after = QDateTime::currentDateTime();

    QVERIFY(!body.writeFailed());
    const QByteArray written = readFile(QStringLiteral("aliases"));
    const QRegularExpression layout(QStringLiteral(
            "^#\n#aliases made by quillet\n#   from tëam\\.csv\n#   on   (\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d)\n#\n"
            "all:\tann, bob\n\n# jürg \n$"));
    const QRegularExpressionMatch match = layout.match(QString::fromUtf8(written));
    QVERIFY2(match.hasMatch(), written.constData());
    QVERIFY(!written.startsWith("\xef\xbb\xbf"));
    QVERIFY(!written.contains('\r'));

    // The date is the one of the write.
    const QDateTime stamped = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    QVERIFY(stamped >= before.addMSecs(-before.time().msec()) && stamped <= after);

    QCOMPARE(shown(body).mid(3), QStringList({ "#000000|<stamp>", "#000000|<stamp>**",
                                                "#000000|<stamp>** aliases", "#000000|<stamp>** Finished",
                                                "#000000|<stamp>**", "#000000|<stamp>", "-|" }));
}

void TestAliasWriter::headerOnlyWithoutLoad()
{
    Body body;
    body.makeAliases();
    const QString written = QString::fromUtf8(readFile(QStringLiteral("aliases")));
    const QRegularExpression header(QStringLiteral(
            "^#\n#aliases made by quillet\n#   from \n#   on   \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\n#\n$"));
    QVERIFY2(header.match(written).hasMatch(), qPrintable(written));
}

void TestAliasWriter::shorterFileReplacesLonger()
{
    QVERIFY(writeFile(QStringLiteral("long.csv"), "A,a,1\nA,b,2\nA,c,3\nA,d,4\n"));
    QVERIFY(writeFile(QStringLiteral("short.csv"), "A,z,9\n"));
    Body body;
    body.csvFileSelected(QStringLiteral("long.csv"));
    body.makeAliases();
    body.csvFileSelected(QStringLiteral("short.csv"));
    body.makeAliases();
    const QByteArray written = readFile(QStringLiteral("aliases"));
    QVERIFY2(written.endsWith("\n#\nz:\t9\n"), written.constData());
    QCOMPARE(written.count('\n'), 6);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden),
             QStringList({ "aliases", "long.csv", "short.csv" }));
}

void TestAliasWriter::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("debugMessage");

    QTest::newRow("a directory in the way") << "directory" << "Can't open \"aliases\" to write";
    QTest::newRow("read-only directory") << "read-only" << "Can't open \"aliases\" to write";
    QTest::newRow("write error") << "write error" << "";
    QTest::newRow("failed load") << "failed load" << "";
}

void TestAliasWriter::failedWriteKeepsOldFile()
{
    QFETCH(QString, how);
    QFETCH(QString, debugMessage);
    QVERIFY(writeFile(QStringLiteral("good.csv"), "A,all,ann,bob\n"));
    Body body;
    body.csvFileSelected(QStringLiteral("good.csv"));

    const bool directory = how == QLatin1String("directory");
    if (directory)
        QVERIFY(QDir().mkdir(QStringLiteral("aliases")));
    else
        QVERIFY(writeFile(QStringLiteral("aliases"), oldContent));

#ifdef Q_OS_UNIX
    struct rlimit oldLimit;
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    if (how == QLatin1String("read-only")) {
        if (geteuid() == 0)
            QSKIP("root writes into read-only directories");
        QVERIFY(QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    } else if (how == QLatin1String("write error")) {
        // A full disk, as far as the writer can tell: writes past 40 bytes
        // fail, and the first one is cut short.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = oldLimit;
        limit.rlim_cur = 40;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
#else
    if (how == QLatin1String("read-only") || how == QLatin1String("write error"))
        QSKIP("needs POSIX permissions and limits");
#endif
    if (how == QLatin1String("failed load")) {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\"Can't open missing.csv")));
        body.csvFileSelected(QStringLiteral("missing.csv"));
    }

    if (!debugMessage.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(debugMessage));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\"aliases\" was not written: .+\\. The old file is unchanged\\.$")));
    body.makeAliases();
#ifdef Q_OS_UNIX
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, SIG_DFL);
#endif

    QVERIFY(body.writeFailed());
    if (directory)
        QVERIFY(QFileInfo(QStringLiteral("aliases")).isDir());
    else
        QCOMPARE(readFile(QStringLiteral("aliases")), oldContent);
    const QStringList entries = QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(entries.size() == 2, qPrintable(entries.join(QLatin1Char(' '))));

    const QStringList tail = shown(body).mid(shown(body).size() - 7);
    QCOMPARE(tail.mid(0, 3), QStringList({ "#000000|<stamp>", "#000000|<stamp>**", "#000000|<stamp>** aliases" }));
    QVERIFY2(tail.at(3).startsWith(QStringLiteral("#ff0000|<stamp>\"aliases\" was not written: ")),
             qPrintable(tail.at(3)));
    QCOMPARE(tail.mid(4), QStringList({ "#000000|<stamp>**", "#000000|<stamp>", "-|" }));
}

QTEST_MAIN(TestAliasWriter)
#include "tst_aliaswriter.moc"
