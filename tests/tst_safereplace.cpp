#include "core/files/safereplace.h"
#include "core/files/signalcleanup.h"
#include "testsupport.h"

#include <QtTest>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Replacing a file where others may write: what is replaced is what was
// found, whatever is put in place of the file or of its folder meanwhile.
class TestSafeReplace : public QObject
{
    Q_OBJECT

private slots:
    void groupKept();
    void init();
    void swappedIn_data();
    void swappedIn();
    void refused_data();
    void refused();
    void modes_data();
    void modes();
    void foreignFile();
    void foreignLinks_data();
    void foreignLinks();
    void signalCleanupSlots();

private:
    QScopedPointer<QTemporaryDir> dir;
};

#ifdef Q_OS_LINUX
static mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}
#endif

void TestSafeReplace::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

// The race of another user who loops "make a link, rename it over the
// file", made certain: the link is swapped in at each step of a write.
void TestSafeReplace::swappedIn_data()
{
    QTest::addColumn<QString>("what"); // "file": a link in place of the file; "folder": in place of its folder
    QTest::addColumn<QString>("when"); // "checked", "opened" or "written"
    QTest::addColumn<bool>("oldFile");

    for (const char *what : { "file", "folder" }) {
        for (const char *when : { "checked", "opened", "written" }) {
            for (const bool old : { true, false }) {
                QTest::addRow("%s link after %s, %s", what, when, old ? "old file" : "new file")
                        << what << when << old;
            }
        }
    }
}

void TestSafeReplace::swappedIn()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, what);
    QFETCH(QString, when);
    QFETCH(bool, oldFile);
    QDir top(dir->path());
    QVERIFY(top.mkdir(QStringLiteral("mail")) && top.mkdir(QStringLiteral("victims")));
    const QString victim = dir->filePath(QStringLiteral("victims/aliases"));
    QVERIFY(writeFile(victim, "precious\n"));
    QVERIFY(QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner));
    const QString path = dir->filePath(QStringLiteral("mail/aliases"));
    if (oldFile)
        QVERIFY(writeFile(path, "old\n"));

    const auto swap = [&] {
        if (what == QLatin1String("file")) {
            QVERIFY(QFile::link(victim, dir->filePath(QStringLiteral("mail/link"))));
            QVERIFY(::rename(QFile::encodeName(dir->filePath(QStringLiteral("mail/link"))).constData(),
                             QFile::encodeName(path).constData()) == 0);
        } else {
            QVERIFY(top.rename(QStringLiteral("mail"), QStringLiteral("moved")));
            QVERIFY(QFile::link(dir->filePath(QStringLiteral("victims")), dir->filePath(QStringLiteral("mail"))));
        }
    };

    {
        SafeReplace out(path);
        QCOMPARE(out.check(), QString());
        if (when == QLatin1String("checked"))
            swap();
        QCOMPARE(out.open(), QString());
        if (when == QLatin1String("opened"))
            swap();
        QCOMPARE(out.file().write("new\n"), qint64(4));
        if (when == QLatin1String("written"))
            swap();
        QCOMPARE(out.commit(), QString());
    }
    QCOMPARE(readFile(victim), QByteArray("precious\n"));
    QCOMPARE(modeOf(victim), mode_t(0600));
    // The new file is where the path led when it was looked at.
    const QString written = what == QLatin1String("file") ? path : dir->filePath(QStringLiteral("moved/aliases"));
    QVERIFY(!QFileInfo(written).isSymLink());
    QCOMPARE(readFile(written), QByteArray("new\n"));
    const QString folder = QFileInfo(written).path();
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{ "aliases" });
#else
    QSKIP("folder handles as on Linux");
#endif
}

// Only a regular file, or a new name in a folder, is ever replaced.
void TestSafeReplace::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("pipe") << "pipe" << "it is not a regular file";
    QTest::newRow("folder") << "folder" << "it is not a regular file";
    QTest::newRow("folder with a slash") << "folder/" << "it is not a regular file";
    QTest::newRow("own link to a pipe") << "link-to-pipe" << "which is not a regular file";
    QTest::newRow("a file as folder") << "plain/aliases" << "Not a directory";
    QTest::newRow("missing folder") << "missing/aliases" << "No such file or directory";
    QTest::newRow("link loop") << "loop" << "a chain of more than 40 symbolic links";
}

void TestSafeReplace::refused()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    QDir top(dir->path());
    QCOMPARE(::mkfifo(QFile::encodeName(dir->filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    QVERIFY(top.mkdir(QStringLiteral("folder")));
    QVERIFY(QFile::link(QStringLiteral("pipe"), dir->filePath(QStringLiteral("link-to-pipe"))));
    QVERIFY(QFile::link(QStringLiteral("loop"), dir->filePath(QStringLiteral("loop"))));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("plain")), "x\n"));
    const QStringList before = top.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    SafeReplace out(dir->filePath(name));
    QVERIFY2(out.check().contains(refusal), qPrintable(out.check()));
    QVERIFY(out.open().contains(refusal));
    QCOMPARE(top.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);
    QVERIFY(QFileInfo(dir->filePath(QStringLiteral("pipe"))).exists());
#else
    QSKIP("pipes as on POSIX systems");
#endif
}

// A new file gets the umask's mode, a replaced one keeps its own; a limit
// (for a table holding secrets) goes before both.
void TestSafeReplace::modes_data()
{
    QTest::addColumn<int>("oldMode"); // 0: no old file
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("mode");

    QTest::newRow("new file") << 0 << 07777 << 0640;
    QTest::newRow("old file's mode kept") << 0604 << 07777 << 0604;
    QTest::newRow("group may write, as before") << 0664 << 07777 << 0664;
    QTest::newRow("new file, owner alone") << 0 << 0600 << 0600;
    QTest::newRow("old file, owner alone") << 0644 << 0600 << 0600;
}

void TestSafeReplace::modes()
{
#ifdef Q_OS_LINUX
    QFETCH(int, oldMode);
    QFETCH(int, limit);
    QFETCH(int, mode);
    const QString path = dir->filePath(QStringLiteral("table.csv"));
    if (oldMode) {
        QVERIFY(writeFile(path, "old\n"));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)), 0);
    }
    const mode_t umask = ::umask(027);
    SafeReplace out(path);
    out.setModeLimit(uint(limit));
    const QString opened = out.open();
    ::umask(umask);
    QCOMPARE(opened, QString());
    out.file().write("new\n");
    QCOMPARE(out.commit(), QString());
    QCOMPARE(readFile(path), QByteArray("new\n"));
    QCOMPARE(modeOf(path), mode_t(mode));
    QCOMPARE(out.note(), QString());
#else
    QSKIP("modes as on POSIX systems");
#endif
}

// Another user's file in a folder everyone may write: replaced by one of
// the running user's that its old owner can't change, and said so; or,
// where asked (a table of one's own), refused.
void TestSafeReplace::foreignFile()
{
#ifdef Q_OS_LINUX
    if (::geteuid() != 0)
        QSKIP("only root may give a file to another user");
    const uid_t nobody = 65534;
    const QString path = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(path, "old\n"));
    QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);

    SafeReplace refused(path);
    refused.setForeignRefused(true);
    QCOMPARE(refused.open(), QString("it belongs to another user (uid 65534); give a file of your own"));

    SafeReplace out(path);
    QCOMPARE(out.open(), QString());
    out.file().write("new\n");
    QCOMPARE(out.commit(), QString());
    QCOMPARE(readFile(path), QByteArray("new\n"));
    QCOMPARE(QFileInfo(path).ownerId(), uint(0));
    QCOMPARE(modeOf(path), mode_t(0644));
    QCOMPARE(out.note(), path + " belonged to another user (uid 65534); the new file is yours, with mode 0644");
#else
    QSKIP("owners as on POSIX systems");
#endif
}

// A link of another user's is never followed, wherever it stands in the
// path; the user's own and root's are, but only in a folder no other user
// may write: there anyone could have put a hard link to a link of root's.
void TestSafeReplace::foreignLinks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("refusal"); // empty: written through the links

    QTest::newRow("the file") << "theirs-file" << "it is a symbolic link owned by another user (uid 65534)";
    QTest::newRow("a folder") << "theirs-folder/aliases"
                              << "its folder <dir>/theirs-folder is a symbolic link owned by another user (uid 65534)";
    QTest::newRow("further down a chain") << "root-to-theirs"
                                          << "it leads to <dir>/theirs-file, a symbolic link owned by another user";
    QTest::newRow("root's links") << "root-folder/aliases" << QString();
    QTest::newRow("a hard link to root's link, in another user's folder")
            << "theirs/aliases" << "<dir>/theirs/aliases is a symbolic link in a folder that another user may write";
    QTest::newRow("root's link to a folder, in another user's folder")
            << "theirs/mail/aliases" << "<dir>/theirs/mail is a symbolic link in a folder that another user may write";
    QTest::newRow("root's link in a folder everyone may write")
            << "open/aliases" << "<dir>/open/aliases is a symbolic link in a folder that another user may write";
}

void TestSafeReplace::foreignLinks()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, path);
    QFETCH(QString, refusal);
    if (::geteuid() != 0)
        QSKIP("needs root to make another user's link");
    QDir top(dir->path());
    QVERIFY(top.mkdir(QStringLiteral("real")));
    const QString victim = dir->filePath(QStringLiteral("real/aliases"));
    QVERIFY(writeFile(victim, "precious\n"));
    const auto link = [&](const QString &target, const QString &name, bool theirs) {
        const QByteArray at = QFile::encodeName(dir->filePath(name));
        return QFile::link(target, dir->filePath(name)) && (!theirs || ::lchown(at.constData(), 65534, 65534) == 0);
    };
    QVERIFY(link(victim, QStringLiteral("theirs-file"), true));
    QVERIFY(link(dir->filePath(QStringLiteral("real")), QStringLiteral("theirs-folder"), true));
    QVERIFY(link(dir->filePath(QStringLiteral("theirs-file")), QStringLiteral("root-to-theirs"), false));
    QVERIFY(link(QStringLiteral("real"), QStringLiteral("root-folder"), false));
    // Another user's folder, with a hard link to root's link to the file
    // (what the user could make where the kernel lets anyone link any
    // file), and a link of root's to the folder; a sticky folder that
    // everyone may write, with a link of root's.
    QVERIFY(top.mkdir(QStringLiteral("theirs")) && top.mkdir(QStringLiteral("open")));
    QCOMPARE(::chown(QFile::encodeName(dir->filePath(QStringLiteral("theirs"))).constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(QFile::encodeName(dir->filePath(QStringLiteral("open"))).constData(), 01777), 0);
    QVERIFY(link(victim, QStringLiteral("root-file"), false));
    QCOMPARE(::linkat(AT_FDCWD, QFile::encodeName(dir->filePath(QStringLiteral("root-file"))).constData(), AT_FDCWD,
                      QFile::encodeName(dir->filePath(QStringLiteral("theirs/aliases"))).constData(), 0),
             0);
    QVERIFY(QFileInfo(dir->filePath(QStringLiteral("theirs/aliases"))).isSymLink());
    QVERIFY(link(dir->filePath(QStringLiteral("real")), QStringLiteral("theirs/mail"), false));
    QVERIFY(link(victim, QStringLiteral("open/aliases"), false));

    SafeReplace out(dir->filePath(path));
    const QString why = out.open();
    if (refusal.isEmpty()) {
        QCOMPARE(why, QString());
        out.file().write("new\n");
        QCOMPARE(out.commit(), QString());
        QCOMPARE(readFile(victim), QByteArray("new\n"));
    } else {
        QVERIFY2(why.startsWith(QString(refusal).replace(QLatin1String("<dir>"), dir->path())), qPrintable(why));
        QCOMPARE(readFile(victim), QByteArray("precious\n"));
    }
#else
    QSKIP("links and owners as on Linux");
#endif
}

// A file of the running user whose group alone is another keeps that
// group, as it keeps its mode.
void TestSafeReplace::groupKept()
{
#ifdef Q_OS_LINUX
    if (::geteuid() != 0)
        QSKIP("giving a file another group needs root");
    const QString path = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(path, "old\n"));
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 0, 65534), 0);
    SafeReplace out(path);
    QCOMPARE(out.open(), QString());
    out.file().write("new\n");
    QCOMPARE(out.commit(), QString());
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_uid, uid_t(0));
    QCOMPARE(info.st_gid, gid_t(65534));
#else
    QSKIP("owners and groups as on POSIX systems");
#endif
}

// Every slot given back is taken again: the writes of a long-running
// window each have their temporary file removed on a signal.
void TestSafeReplace::signalCleanupSlots()
{
#ifdef Q_OS_LINUX
    const int folder = ::open(QFile::encodeName(dir->path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    const auto takeAll = [folder] {
        QVector<int> taken;
        for (int slot = SignalCleanup::add(folder, "never-made"); slot >= 0; slot = SignalCleanup::add(folder, "never-made"))
            taken.append(slot);
        for (const int slot : taken)
            SignalCleanup::remove(slot);
        return taken;
    };
    // No write is going on: every slot is free, also those of the writes
    // before.
    const QVector<int> first = takeAll();
    QVERIFY(!first.isEmpty());
    for (int i = 0; i < first.size(); ++i)
        QCOMPARE(first.at(i), i);
    QCOMPARE(takeAll(), first);
    ::close(folder);
#else
    QSKIP("signal cleanup as on Linux");
#endif
}

QTEST_GUILESS_MAIN(TestSafeReplace)
#include "tst_safereplace.moc"
