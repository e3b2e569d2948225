/*
 * Has the window's body write aliases from a small table over an existing file in a temporary
 * directory, then compares the tail of the log pane with the expected lines. Both data rows make
 * the same write, so they differ just in the lines that may stand before the closing one.
 */
#include "window/body.h"
#include "windowsupport.h"

#include <QCheckBox>
#include <QTextEdit>
#include <QtTest>

// The log pane shows what a write changed in one line, and each name only
// while "Verbose" is ticked.
class TestChangeLog : public QObject
{
    Q_OBJECT

private slots:
    void detailsOnlyWhenVerbose_data();
    void detailsOnlyWhenVerbose();
};

void TestChangeLog::detailsOnlyWhenVerbose_data()
{
    QTest::addColumn<bool>("verbose");

    QTest::newRow("quiet") << false;
    QTest::newRow("verbose") << true;
}

void TestChangeLog::detailsOnlyWhenVerbose()
{
    QFETCH(bool, verbose);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(writeFile(QStringLiteral("aliases"), "sales: ann\ngone: bob\n"));
    // Against the old file, new appears, gone disappears and sales gains carl: one change of each
    // kind.
    QVERIFY(writeFile(QStringLiteral("table.csv"), "A,sales,ann,carl\nA,new,dora\n"));

    Body body;
    body.findChild<QCheckBox *>(QStringLiteral("Verbose"))->setChecked(verbose);
    body.csvFileSelected(QStringLiteral("table.csv"));
    body.makeAliases();
    // Restored before the comparisons, as a failing one returns from the function at once.
    QVERIFY(QDir::setCurrent(startDir));

    QStringList shown = shownBlocks(body.findChild<QTextEdit *>(QStringLiteral("LogDisp"))->document());
    const int finished = shown.indexOf(QStringLiteral("#000000|<stamp>** Finished"));
    QVERIFY2(finished > 0, qPrintable(shown.join(QLatin1Char('\n'))));
    QStringList expected{ "#000000|<stamp>+1 added, -1 removed, ~1 changed" };
    if (verbose) {
        expected << "#000000|<stamp>+ new: dora" << "#000000|<stamp>- gone: bob"
                 << "#000000|<stamp>~ sales: ann -> ann, carl";
    }
    // Counts back from the closing line: when verbose, four lines are expected, so the heading
    // must stand exactly five before it.
    QCOMPARE(shown.mid(finished - expected.size(), expected.size()), expected);
    QCOMPARE(shown.at(finished - expected.size() - 1), QStringLiteral("#000000|<stamp>** aliases"));
}

QTEST_MAIN(TestChangeLog)
#include "tst_changelog.moc"
