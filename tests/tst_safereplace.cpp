#include "core/files/safereplace.h"
#include "testsupport.h"

#include <QtTest>

// QSaveFile follows a link itself when it opens. A link put in place of
// the checked file between the check and the open must stop the write,
// also when it is gone again by the time the open is looked at.
class TestSafeReplace : public QObject
{
    Q_OBJECT

private slots:
    void linkAfterCheck_data();
    void linkAfterCheck();
};

void TestSafeReplace::linkAfterCheck_data()
{
    QTest::addColumn<QString>("meddling");
    QTest::addColumn<bool>("stopped");

    QTest::newRow("none") << "none" << false;
    QTest::newRow("link stays") << "link stays" << true;
    QTest::newRow("link came and went") << "link went" << true;
}

void TestSafeReplace::linkAfterCheck()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, meddling);
    QFETCH(bool, stopped);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("elsewhere"));
    const QString victim = dir.filePath(QStringLiteral("elsewhere/victim"));
    QVERIFY(writeFile(victim, "precious\n"));
    const QString path = dir.filePath(QStringLiteral("aliases"));

    QString target;
    QCOMPARE(SafeReplace::replaceTarget(path, target), QString());
    QCOMPARE(target, path);
    if (meddling != QLatin1String("none"))
        QVERIFY(QFile::link(victim, path));
    {
        QSaveFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (meddling == QLatin1String("link went"))
            QVERIFY(QFile::remove(path));
        const QString why = SafeReplace::settleOpenedFile(file, target);
        QCOMPARE(!why.isEmpty(), stopped);
        if (!stopped) {
            file.write("new\n");
            QVERIFY(file.commit());
        }
    }
    QCOMPARE(readFile(victim), QByteArray("precious\n"));
    if (!stopped)
        QCOMPARE(readFile(path), QByteArray("new\n"));
#else
    QSKIP("symbolic links as on POSIX systems");
#endif
}

QTEST_GUILESS_MAIN(TestSafeReplace)
#include "tst_safereplace.moc"
