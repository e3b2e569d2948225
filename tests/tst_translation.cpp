// The window in German, as a user whose locale is German sees it: the
// translation is found and installed from the locale, as the program does.
#include "core/translations.h"
#include "window/body.h"
#include "windowsupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowSpeaksGerman();
    void coreMessagesSpeakGerman();

private:
    QTemporaryDir settingsDir;
};

void TestTranslation::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    useTestSettings(settingsDir.path());
    installTranslations(QStringLiteral(QUILLET_TRANSLATIONS_DIR));
}

void TestTranslation::windowSpeaksGerman()
{
    Body body(nullptr);
    body.show();
    QCOMPARE(body.findChild<QPushButton *>(QStringLiteral("MakeAliases"))->text(), QStringLiteral("Aliase &erstellen"));
    QCOMPARE(body.findChild<QPushButton *>(QStringLiteral("LoadTable"))->text(), QStringLiteral("Tabelle &laden…"));
    // A text the window makes itself, not its form.
    const QString hint = displayOf(body)->placeholderText();
    QVERIFY2(hint.startsWith(QStringLiteral("Noch keine Tabelle geladen.")), qPrintable(hint));
    QVERIFY2(hint.contains(QStringLiteral("bevor es dort Aliase entfernt oder ändert, fragt es nach.")), qPrintable(hint));
}

// The conversion's messages come from the core library, in the same
// translation.
void TestTranslation::coreMessagesSpeakGerman()
{
    QCOMPARE(QCoreApplication::translate("RowNames", "CSV line %1").arg(7), QStringLiteral("CSV-Zeile 7"));
    QCOMPARE(QCoreApplication::translate("Warnings", "1 more warning is not shown."),
             QStringLiteral("1 weitere Warnung wird nicht angezeigt."));
}

// The locale is read from the environment when the application starts:
// German, whatever the test's environment says.
int main(int argc, char **argv)
{
    for (const char *name : { "LC_ALL", "LC_MESSAGES", "LANGUAGE" })
        qunsetenv(name);
    qputenv("LANG", "de_DE.UTF-8");
    QApplication app(argc, argv);
    TestTranslation test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translation.moc"
