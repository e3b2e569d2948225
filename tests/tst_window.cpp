/*
 * Drives the main window from outside: finds its controls by object name, sends clicks, keys,
 * drags and file names, and compares the log pane, the alias table and the files on disk with what
 * is expected. Loads and writes go on after the call that starts them returns, so the tests wait
 * for the window's done signal or until it is no longer busy. Settings are cleared before each
 * test, but the temporary folder with the tables is shared, so a leftover aliases file can change
 * what a later test sees. Tests that depend on that file make their folder current and remove or
 * rewrite it first.
 */
#include "window/body.h"
#include "window/aliasmodel.h"
#include "window/logarea.h"
#include "windowsupport.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QAbstractItemModelTester>
#include <QSaveFile>
#include <QTableView>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// QtTest calls initTestCase() once and init() before each test function and each of its data rows.
// Slots ending in _data supply rows to the slot named without that ending. A new test should not
// count on what an earlier one left in the window or the settings, as each test makes its own
// Body.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dialogBelongsToTheWindow();
    void choosingAFileLoadsIt();
    void cancellingLoadsNothing();
    void makeAliasesButtonWrites();
    void summaries_data();
    void summaries();
    void looks();
    void verbose_data();
    void verbose();
    void appendsAtTheEndAfterAClick();
    void progressCoversEveryStage();
    void longLoadKeepsTheWindowResponsive();
    void closingWaitsForTheWork();
    void droppedFileLoads_data();
    void droppedFileLoads();
    void shortcuts_data();
    void shortcuts();
    void sizeAndPlaceRemembered();
    void readsWithCommandLineSettings();
    void changeSummary_data();
    void changeSummary();
    void logSignalReachesThePane();
    void largeTableFillsThePaneOnly_data();
    void largeTableFillsThePaneOnly();
    void growingWindow();
    void asksBeforeLosingAliases_data();
    void asksBeforeLosingAliases();
    void sameLinesLeaveFile();
    void offersAnotherSeparator();
    void settingsRemembered();
    void startSaysHowToBegin();
    void keyboardAndAccessibility_data();
    void keyboardAndAccessibility();
    void logFollowsTheEndAfterResize();
    void aliasTable();
    void confirmationListsTheChanges();
    void reloadsATableSavedAgain_data();
    void reloadsATableSavedAgain();

private:
    // Shared by all tests and deleted at the end of the run. Several tests use the same file names
    // in it, such as table.csv, so each writes its own content before loading.
    QTemporaryDir dir;
    QTemporaryDir settingsDir;
};

// Runs in dir as the current directory, where "Make Aliases" writes.
class InDirectory
{
public:
    // The old directory is kept in the initializer, which runs before the body changes it.
    explicit InDirectory(const QString &path) : before(QDir::currentPath()) { QDir::setCurrent(path); }
    // A failed QVERIFY or QCOMPARE returns from the test at once, and this destructor still puts
    // the directory back. Tests declare their InDirectory before the Body, so the window is
    // destroyed first, while the directory is still the one it worked in.
    ~InDirectory() { QDir::setCurrent(before); }

private:
    QString before;
};

// Takes the URLs the window asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by its name, given as the string "open", so it has to stay a
    // slot that takes one QUrl. A renamed slot would still compile but no longer be called.
    void open(const QUrl &url) { urls.append(url); }
};

// Searches all descendants of the window by object name and gives null when none matches, so a
// renamed button shows up as a crash or a failed check in the tests that use it.
static QPushButton *button(const Body &body, const char *name)
{
    return body.findChild<QPushButton *>(QLatin1String(name));
}

// True means that the load ended within ten seconds, not that it succeeded: a file that does not
// exist gives true as well. Callers check the result through the conversion, the pane or the
// buttons.
static bool load(Body &body, const QString &path)
{
    // The spy has to exist before the load starts, or a done signal sent early would be missed.
    QSignalSpy done(&body, &Body::done);
    body.csvFileSelected(path);
    return done.wait(10000);
}

// The rows a table view shows, each as its cells' texts joined by "|",
// in the model's column order.
static QStringList shownRows(const QTableView *view)
{
    const QAbstractItemModel *model = view->model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            // Hidden columns are left out, but an empty cell still adds its bar.
            // "same|unchanged|3||x|" thus has no warnings and no members before.
            if (!view->isColumnHidden(c))
                cells.append(model->index(r, c).data().toString());
        }
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// Asks for the write by calling makeAliases() itself, not through the button. changeSummary()
// writes this way over a file that loses one alias and has another changed, with no question to
// answer. Like load(), it reports only that the work ended.
static bool write(Body &body)
{
    QSignalSpy done(&body, &Body::done);
    body.makeAliases();
    return done.wait(10000);
}

// A relative path is resolved against the current directory, so call this while the test's
// InDirectory is alive. Native separators match the form in which the window shows paths.
static QString absolute(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Lines whose times vary, with the times masked.
static QStringList timesMasked(QStringList lines)
{
    // Takes whole or one-decimal numbers in ms or s, so "time 12 ms" and "time 1.5 s" both become
    // "time <t>". The pattern is tied to the end of the line, which keeps file names and messages
    // further left as they are.
    lines.replaceInStrings(QRegularExpression(QStringLiteral("time \\d+(\\.\\d)? m?s$")), QStringLiteral("time <t>"));
    return lines;
}

#ifdef Q_OS_UNIX
// A table that arrives only when the test writes it: a load of it lasts
// as long as the test wants.
static bool makeFifo(const QString &path)
{
    // Opening a named pipe to read blocks until something opens it to write, which is what holds
    // the load up. The call fails if the path exists already, so each test uses a name of its own.
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Opening to write waits in turn until the load has opened the pipe to read. The file closes when
// the function returns, and that gives the reader its end of file, so all of the table must go in
// one call.
static bool feed(const QString &fifo, const QByteArray &bytes)
{
    QFile file(fifo);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
#endif

// If a check fails here, QtTest runs none of the tests. useTestSettings() has to come before the
// first init(), which clears whatever settings QSettings then stands for.
void TestWindow::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(settingsDir.isValid());
    useTestSettings(settingsDir.path());
    // Ctrl+Q closes the window under test, which must not end the test.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Makes each test and each data row begin like a first run, with no remembered table, separator,
// log file or window place. Tests of remembered settings therefore make both of their windows
// within one function.
void TestWindow::init()
{
    QSettings().clear();
}

void TestWindow::dialogBelongsToTheWindow()
{
    Body body;
    body.show();
    // Found before any click: the dialog is made ahead and only shown by the button. The count of
    // one after the click proves that the click does not make a second.
    QFileDialog *dialog = body.findChild<QFileDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), &body);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->nameFilters(),
             QStringList({ "Tables (*.csv *.txt *.ods *.fods *.xlsx *.xlsm)", "CSV files (*.csv *.txt)",
                           "Workbooks (*.ods *.fods *.xlsx *.xlsm)", "All files (*)" }));
    QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Tables (*.csv *.txt *.ods *.fods *.xlsx *.xlsm)"));
    QVERIFY(!dialog->isVisible());

    QTest::mouseClick(button(body, "LoadTable"), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(body.findChildren<QFileDialog *>().size(), 1);
    dialog->reject();
}

void TestWindow::choosingAFileLoadsIt()
{
    const QString path = dir.filePath(QStringLiteral("chosen.csv"));
    QVERIFY(writeFile(path, "R,team,ann,bob\nA,staff,team\n"));
    {
        Body body;
        body.show();
        QTest::mouseClick(button(body, "LoadTable"), Qt::LeftButton);
        QFileDialog *dialog = body.findChild<QFileDialog *>();
        QSignalSpy done(&body, &Body::done);
        // Qt's own dialog is needed here, since a native one belongs to the platform and would not
        // take the file name and the accept() below in the same way.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setDirectory(dir.path());
        dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog, so the cast makes the call
        // possible. It is virtual, so QFileDialog's version still runs and reports the chosen
        // file.
        static_cast<QDialog *>(dialog)->accept(); // what "Open" does

        QVERIFY(done.wait());
        // The rule row gives "team" the members ann and bob, and the alias row for staff names
        // team, so the one line holds both members in its place.
        QCOMPARE(body.conversion().lines(), QStringList{ QStringLiteral("staff:\tann, bob") });
        const QStringList shown = unwrapped(shownLines(displayOf(body)));
        QCOMPARE(shown.size(), 4);
        // shownLines() gives each line as its look, a bar and its text, the look being the colour
        // and, for bold text, the word "bold". Only the first line of a run carries the time stamp
        // here, the alias line after it none.
        QCOMPARE(shown.at(0), QStringLiteral("#1f3b73 bold|<stamp>=== Load %1").arg(absolute(path)));
        QCOMPARE(shown.at(1), QStringLiteral("#000000|staff:\tann, bob"));
        QCOMPARE(body.windowTitle(), QStringLiteral("chosen.csv - Quillet"));
    }
    // The next run's dialog opens where the table was found.
    Body again;
    // The first window is gone by now, at the end of the block above, so the folder can only have
    // come from the settings.
    QCOMPARE(again.findChild<QFileDialog *>()->directory().absolutePath(), QDir(dir.path()).absolutePath());
}

void TestWindow::cancellingLoadsNothing()
{
    Body body;
    body.show();
    QSignalSpy done(&body, &Body::done);
    QTest::mouseClick(button(body, "LoadTable"), Qt::LeftButton);
    body.findChild<QFileDialog *>()->reject();
    // Here a wait that runs out is the success: 200 ms go by without a load ending.
    QVERIFY(!done.wait(200));
    QVERIFY(!body.isBusy());
    QVERIFY(body.conversion().rows().isEmpty());
    QCOMPARE(displayOf(body)->toPlainText(), QString());
}

// "Make Aliases" stays off until a load gives something to write, and a
// failed load turns it off again; its tooltip says why it is off.
void TestWindow::makeAliasesButtonWrites()
{
    InDirectory in(dir.path());
    // An aliases file left by another test could hold aliases this table lacks, and the click
    // below would then bring up a question instead of writing.
    QFile::remove(QStringLiteral("aliases"));
    QVERIFY(writeFile(QStringLiteral("table.csv"), "A,n,m\n"));
    QVERIFY(writeFile(QStringLiteral("semicolons.csv"), "A;n;m\n"));
    Body body;
    body.show();
    QPushButton *make = button(body, "MakeAliases");
    QVERIFY(!make->isEnabled());
    // Read with commas, "A;n;m" is a single field and gives no alias. The load still ends, which
    // is all load() reports, and the button has to stay off.
    QVERIFY(load(body, QStringLiteral("semicolons.csv")));
    QVERIFY(!make->isEnabled());
    QVERIFY2(make->toolTip().contains(QLatin1String("no alias line")), qPrintable(make->toolTip()));
    QMessageBox *offer = body.findChild<QMessageBox *>(QStringLiteral("SeparatorOffer"));
    QVERIFY(offer);
    // Declines the offer to read the table with semicolons, so that the next load is the one this
    // test starts and still uses commas.
    offer->reject();
    QVERIFY(load(body, QStringLiteral("table.csv")));
    QVERIFY(make->isEnabled());
    QSignalSpy done(&body, &Body::done);
    QTest::mouseClick(make, Qt::LeftButton);
    QVERIFY(done.wait());
    const QByteArray written = readFile(QStringLiteral("aliases"));
    // Only the start of the header and the end of the file are compared, so the header lines
    // between may change without touching this test. The last "#" line comes directly before the
    // first alias.
    QVERIFY2(written.startsWith("#\n#aliases made by quillet\n") && written.endsWith("#\nn:\tm\n"),
             written.constData());
    QVERIFY(load(body, QStringLiteral("missing.csv")));
    QVERIFY(!make->isEnabled());
}

void TestWindow::summaries_data()
{
    QTest::addColumn<QByteArray>("csv"); // none: no such file
    QTest::addColumn<bool>("makeAliases");
    QTest::addColumn<bool>("aliasesIsADirectory");
    QTest::addColumn<QString>("lastLine"); // %1: the folder

    // Five rows: a rule, a comment, two aliases and a blank one, which counts as a row but as
    // nothing else. The table below adds a bare "A", so it has six rows and one warning and still
    // two aliases.
    const QByteArray clean("R,team,ann,bob\nC,Staff\nA,staff,team\n\nA,root,team\n");
    const QByteArray warned("R,team,ann,bob\nC,Staff\nA,staff,team\nA\n\nA,root,team\n");
    QTest::newRow("load") << clean << false << false
                          << "#1a731a bold|Loaded %1/table.csv: rows 5, aliases 2, comments 1, rules 1, warnings 0, time <t>";
    QTest::newRow("load with warnings")
            << warned << false << false
            << "#b05800 bold|Loaded %1/table.csv: rows 6, aliases 2, comments 1, rules 1, warnings 1, time <t>";
    // A null QByteArray, not merely an empty one, stands for a missing file: summaries() tests
    // isNull() before it writes the table.
    QTest::newRow("failed load") << QByteArray() << false << false
                                 << "#cc0000 bold|Error: %1/table.csv was not loaded; "
                                    "nothing can be written until a load succeeds.";
    QTest::newRow("no alias line") << QByteArray("C,only a comment\n") << false << false
                                   << "#cc0000 bold|Error: %1/table.csv gave no alias line, "
                                      "so \"Make Aliases\" has nothing to write.";
    QTest::newRow("write") << warned << true << false
                           << "#1a731a bold|Wrote %1/aliases: lines 4 below the header, aliases 2, time <t>";
    // A directory with the name "aliases" stands where the file should go, so the write cannot
    // succeed.
    QTest::newRow("failed write") << warned << true << true
                                  << "#cc0000 bold|Error: \"%1/aliases\" was not written: <why>. The old file is unchanged.";
}

// One line after each load and write says what was done, or, in red,
// what was not.
void TestWindow::summaries()
{
    QFETCH(QByteArray, csv);
    QFETCH(bool, makeAliases);
    QFETCH(bool, aliasesIsADirectory);
    QFETCH(QString, lastLine);
    // Each row gets its own folder, named after it: "failed write" becomes "failed-write". No row
    // can then find the table or the aliases of another, which matters for the row without a
    // table.
    const QString folder = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(QDir().mkpath(folder));
    InDirectory in(folder);
    if (!csv.isNull())
        QVERIFY(writeFile(QStringLiteral("table.csv"), csv));
    if (aliasesIsADirectory)
        QVERIFY(QDir().mkdir(QStringLiteral("aliases")));

    Body body;
    QVERIFY(load(body, QStringLiteral("table.csv")));
    if (makeAliases)
        QVERIFY(write(body));
    QStringList shown = timesMasked(unwrapped(shownLines(displayOf(body))));
    // The reason for the failure differs between systems, so it is masked and only the words
    // around it are compared.
    shown.replaceInStrings(QRegularExpression(QStringLiteral("was not written: .*\\. The old")),
                           QStringLiteral("was not written: <why>. The old"));
    QCOMPARE(shown.last(), lastLine.arg(absolute(folder)));
    // A run starts with a heading, and says once how it ended.
    QCOMPARE(shown.filter(QRegularExpression(QStringLiteral("^#1f3b73 bold\\|(<stamp>)?=== "))).size(), makeAliases ? 2 : 1);
    // Guards against telling a failure twice: "not written" appears in one line when the write
    // fails and in none otherwise.
    QCOMPARE(shown.filter(QStringLiteral("not written")).size(), aliasesIsADirectory ? 1 : 0);
}

// Each look means one thing: aliases lines marked for their characters
// never look like warnings or errors, and the log file stays plain text.
void TestWindow::looks()
{
    InDirectory in(dir.path());
    const QString logFile = dir.filePath(QStringLiteral("looks.dat"));
    // One row for each kind of line: plain ASCII, a letter with an accent, a bare "A" that gives a
    // warning, a character outside Latin-1 and one outside the basic plane. The bytes are UTF-8.
    QVERIFY(writeFile(QStringLiteral("looks.csv"),
                      "A,plain,ann@example.org\nA,accent,j\xc3\xbcrgen@example.org\nA\n"
                      "A,euro,\xe2\x82\xac\nA,smile,\xf0\x9f\x98\x80\n"));
    Body body;
    body.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->setText(logFile);
    body.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"))->setChecked(true);
    QVERIFY(load(body, QStringLiteral("looks.csv")));
    // Loads a file that is not there, to get an error line into the same pane. The lines of the
    // first load stay above it.
    QVERIFY(load(body, QStringLiteral("missing.csv")));

    QMap<QString, QString> lookOf; // first words of a line's text -> its look
    for (const QString &line : shownLines(displayOf(body), false)) {
        const int bar = line.indexOf(QLatin1Char('|'));
        // Takes a line such as "#000000|plain:" apart at its first bar: "plain" becomes the key
        // and "#000000" the look. Lines that begin with the same word overwrite each other, so the
        // last one counts.
        lookOf.insert(line.mid(bar + 1).section(QRegularExpression(QStringLiteral("[:\\t ]")), 0, 0), line.left(bar));
    }
    const QString output = lookOf.value(QStringLiteral("plain"));
    const QString marked = lookOf.value(QStringLiteral("accent"));
    const QString warning = lookOf.value(QStringLiteral("Warning"));
    const QString heading = lookOf.value(QStringLiteral("==="));
    const QString error = lookOf.value(QStringLiteral("Error"));
    QCOMPARE(lookOf.value(QStringLiteral("euro")), marked);
    QCOMPARE(lookOf.value(QStringLiteral("smile")), marked);
    // A load with warnings ends in their colour.
    QCOMPARE(lookOf.value(QStringLiteral("Loaded")), warning);
    const QStringList looks{ output, marked, warning, heading, error };
    // A set drops duplicates, so it keeps all five looks only if no two are the same.
    QCOMPARE(QSet<QString>(looks.cbegin(), looks.cend()).size(), looks.size());
    QVERIFY(!marked.endsWith(QLatin1String(" bold")));
    QVERIFY(warning.endsWith(QLatin1String(" bold")));
    QVERIFY(error.endsWith(QLatin1String(" bold")));

    const QString file = QString::fromUtf8(readFile(logFile));
    QVERIFY2(file.contains(QStringLiteral(": Warning: CSV line 3 is an alias row without a name; it gives no line.\n")),
             qPrintable(file));
    // The file is read as UTF-8 and holds the text without any look, while the pane marks this
    // same line for its accent.
    QVERIFY(file.contains(QStringLiteral(": accent:\tj\u00fcrgen@example.org\n")));
    QVERIFY(file.contains(QStringLiteral(": Error: ")));
}

// A load hands the pane only the lines it keeps; the log file, when it is
// written, still takes every line.
void TestWindow::largeTableFillsThePaneOnly_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::newRow("pane only") << false;
    QTest::newRow("with the log file") << true;
}

void TestWindow::largeTableFillsThePaneOnly()
{
    QFETCH(bool, toFile);
    InDirectory in(dir.path());
    const QString logFile = dir.filePath(QStringLiteral("large.dat"));
    QFile::remove(logFile);
    // Has to be more than the pane's limit of lines, which is checked below. If that limit is ever
    // raised past 5000, this number must grow with it.
    const int aliases = 5000;
    QByteArray csv;
    for (int i = 0; i < aliases; ++i)
        csv += "A,a" + QByteArray::number(i) + ",m" + QByteArray::number(i) + "\n";
    QVERIFY(writeFile(QStringLiteral("large.csv"), csv));
    Body body;
    body.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->setText(logFile);
    body.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"))->setChecked(toFile);
    QVERIFY(load(body, QStringLiteral("large.csv")));

    const QStringList shown = shownLines(displayOf(body), false);
    const int maxLines = displayOf(body)->maximumBlockCount();
    QVERIFY(maxLines > 0 && maxLines < aliases);
    // The pane is exactly full: older lines were dropped and the newest kept. That is why the last
    // alias line must be a4999 and the very last line the summary.
    QCOMPARE(shown.size(), maxLines);
    const QStringList messages = unwrapped(shown);
    QVERIFY2(messages.filter(QStringLiteral(":\tm")).last().endsWith(QStringLiteral("|a4999:\tm4999")),
             qPrintable(messages.filter(QStringLiteral(":\tm")).last()));
    QVERIFY(messages.last().contains(QStringLiteral("Loaded ")));
    const QString file = QString::fromUtf8(readFile(logFile));
    // Each member name starts with "m", so ":\tm" occurs once per alias and in no heading or
    // summary. With the log file on it is found 5000 times, otherwise not at all, as the file was
    // removed above.
    QCOMPARE(file.count(QStringLiteral(":\tm")), toFile ? aliases : 0);
}

void TestWindow::verbose_data()
{
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<QStringList>("details");

    QTest::newRow("quiet") << false << QStringList();
    // "team" is named in two rows, the rule "all" and the alias staff, which makes 2 fields. "all"
    // is named once, by everyone. The rule "unused" is named nowhere and gets no such line.
    QTest::newRow("verbose") << true
                             << QStringList{ "#6e6e6e|Rule \"team\" from CSV line 1 replaced 2 fields.",
                                             "#6e6e6e|Rule \"all\" from CSV line 2 replaced 1 field." };
}

// With "Verbose", a load also shows what each rule did.
void TestWindow::verbose()
{
    QFETCH(bool, verbose);
    QFETCH(QStringList, details);
    const QString path = dir.filePath(QStringLiteral("verbose.csv"));
    QVERIFY(writeFile(path, "R,team,ann,bob\nR,all,team,carl\nA,staff,team\nA,everyone,all\nR,unused,x\n"));
    Body body;
    body.findChild<QCheckBox *>(QStringLiteral("Verbose"))->setChecked(verbose);
    QVERIFY(load(body, path));
    const QStringList shown = unwrapped(shownLines(displayOf(body), false));
    QCOMPARE(shown.mid(1, details.size()), details);
    QCOMPARE(shown.mid(1 + details.size()).filter(QStringLiteral("Rule ")), QStringList());
    // Five lines without "Verbose" and seven with it, so the option adds its two details and
    // nothing else.
    QCOMPARE(shown.size(), details.size() + 5);
}

// A click into the pane, or a selection, never splices the next messages
// into the lines before.
void TestWindow::appendsAtTheEndAfterAClick()
{
    InDirectory in(dir.path());
    QFile::remove(QStringLiteral("aliases"));
    QVERIFY(writeFile(QStringLiteral("click.csv"), "A,one,ann\nA,two,bob\nA,three,carl\n"));
    Body body;
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    QVERIFY(load(body, QStringLiteral("click.csv")));
    QPlainTextEdit *display = displayOf(body);
    const QStringList before = shownLines(display);

    // Block 0 is the heading, so block 1 is the first alias line. The cursor's rectangle sits at
    // the start of that line, and the 40 pixels added below move the click into its text.
    const QRect second = display->cursorRect(QTextCursor(display->document()->findBlockByNumber(1)));
    QTest::mouseClick(display->viewport(), Qt::LeftButton, Qt::NoModifier, second.center() + QPoint(40, 0));
    // Makes sure that the click really left the text cursor inside the second line. If it stayed
    // at the end, the test would pass without testing anything.
    QVERIFY(display->textCursor().blockNumber() == 1 && display->textCursor().positionInBlock() > 0);
    QTest::mouseClick(button(body, "MakeAliases"), Qt::LeftButton);
    QTRY_VERIFY(!body.isBusy());

    const QStringList after = unwrapped(shownLines(display));
    // Compares the lines from before the write one by one: a message put in at the cursor would
    // split one of them.
    QCOMPARE(after.mid(0, unwrapped(before).size()), unwrapped(before));
    QVERIFY2(after.last().contains(QLatin1String("|Wrote ")), qPrintable(after.last()));
}

// What the progress bar shows: each stage in turn, as done out of total,
// and the conversion the same as without it.
void TestWindow::progressCoversEveryStage()
{
    QByteArray table;
    // Big enough for stages to report more than once. Every alias names one of the 300 teams
    // through i % 300, so each rule is used: user301, for example, names team1.
    for (int i = 0; i < 300; ++i)
        table += QStringLiteral("R,team%1,ann%1,bob%1\n").arg(i).toUtf8();
    for (int i = 0; i < 5000; ++i)
        table += QStringLiteral("A,user%1,team%2\n").arg(i).arg(i % 300).toUtf8();
    const QString path = dir.filePath(QStringLiteral("progress.csv"));
    QVERIFY(writeFile(path, table));

    Conversion plain;
    QVERIFY(plain.load(path));
    Conversion reported;
    QVector<Conversion::Stage> stages;
    int reports = 0;
    bool inRange = true;
    // Reports in a row from the same stage are kept as one entry. A stage that came back after
    // another had begun would be listed a second time and fail the comparison below.
    reported.setProgress([&](Conversion::Stage stage, qint64 done, qint64 total) {
        if (stages.isEmpty() || stages.last() != stage)
            stages.append(stage);
        ++reports;
        // A total of 0 is allowed for a stage that does not know its size; otherwise done may
        // reach the total but not pass it.
        inRange = inRange && done >= 0 && (total == 0 || done <= total);
    });
    QVERIFY(reported.load(path));
    QVERIFY(reported.makeAliases(dir.filePath(QStringLiteral("progress-aliases"))));
    QCOMPARE(stages, QVector<Conversion::Stage>({ Conversion::Stage::Reading, Conversion::Stage::Expanding,
                                                  Conversion::Stage::Building, Conversion::Stage::Writing,
                                                  Conversion::Stage::Comparing }));
    // More reports than stages shows that progress moves within at least one stage and not just
    // from one to the next.
    QVERIFY(reports > stages.size());
    QVERIFY(inRange);
    QCOMPARE(reported.lines(), plain.lines());
}

// The load waits for its table; meanwhile the window answers, shows the
// stage, keeps its buttons off and queues the write asked for, and the
// end is the same as that of a quick load and write.
void TestWindow::longLoadKeepsTheWindowResponsive()
{
#ifdef Q_OS_UNIX
    // The bare "A" adds a warning, so the two logs compared at the end hold more than alias lines.
    QByteArray table("R,team,ann,bob\nC,Zürich office\nA\n");
    for (int i = 0; i < 300; ++i)
        table += QStringLiteral("A,user%1,team,user%1@example.org\n").arg(i).toUtf8();
    const QString quick = dir.filePath(QStringLiteral("quick"));
    const QString slow = dir.filePath(QStringLiteral("slow"));
    QVERIFY(QDir().mkpath(quick));
    QVERIFY(QDir().mkpath(slow));
    QVERIFY(writeFile(quick + QStringLiteral("/table.csv"), table));
    QVERIFY(makeFifo(slow + QStringLiteral("/table.csv")));
    InDirectory in(dir.path());

    // Both writes find no old file, so both logs end alike.
    QFile::remove(QStringLiteral("aliases"));
    Body quickBody;
    QVERIFY(load(quickBody, quick + QStringLiteral("/table.csv")));
    QVERIFY(write(quickBody));
    // Removes what the quick window wrote, so that the slow one writes to the same start: no file.
    QVERIFY(QFile::remove(QStringLiteral("aliases")));

    Body body;
    body.show();
    QProgressBar *progress = body.findChild<QProgressBar *>(QStringLiteral("Progress"));
    QSignalSpy done(&body, &Body::done);
    body.csvFileSelected(slow + QStringLiteral("/table.csv"));
    // Asked for while the load still waits for its table. The window keeps the request and writes
    // after the load, which gives the second done signal below.
    body.makeAliases();
    QVERIFY(body.isBusy());
    QVERIFY(!button(body, "LoadTable")->isEnabled());
    QVERIFY(!button(body, "MakeAliases")->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QVERIFY(!progress->isVisible());
    // The bar does not come up at once but only after the work has gone on for a moment, so quick
    // loads do not flash it. Three seconds are the longest that the test allows.
    QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), 3000);
    QVERIFY2(progress->format().startsWith(QLatin1String("Reading the table")), qPrintable(progress->format()));
    // Nothing has been fed into the pipe yet, so the load cannot have ended; the buttons must
    // still be off at this point.
    QCOMPARE(done.count(), 0);
    QVERIFY(!button(body, "LoadTable")->isEnabled());

    QVERIFY(feed(slow + QStringLiteral("/table.csv"), table));
    // One signal for the load and one for the queued write. Checks that the window is idle again
    // make sense only after the second.
    QTRY_COMPARE(done.count(), 2);
    QVERIFY(!body.isBusy());
    QVERIFY(!progress->isVisible());
    QVERIFY(button(body, "LoadTable")->isEnabled());
    QVERIFY(button(body, "MakeAliases")->isEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(body.conversion().lines(), quickBody.conversion().lines());
    QStringList shown = timesMasked(unwrapped(shownLines(displayOf(body))));
    // The two tables lie in different folders. With the slow folder's path replaced by the quick
    // one's, and the times masked, the logs have to be equal line by line.
    shown.replaceInStrings(absolute(slow), absolute(quick));
    QCOMPARE(shown, timesMasked(unwrapped(shownLines(displayOf(quickBody)))));
#else
    QSKIP("needs a named pipe");
#endif
}

// Closing while a load or write runs waits for its end.
void TestWindow::closingWaitsForTheWork()
{
#ifdef Q_OS_UNIX
    const QString fifo = dir.filePath(QStringLiteral("closing.csv"));
    QVERIFY(makeFifo(fifo));
    Body body;
    body.show();
    body.csvFileSelected(fifo);
    // close() gives false because the window refuses to close while it works. It notes the wish
    // instead and closes by itself once the load has ended.
    QVERIFY(!body.close());
    QVERIFY(body.isVisible());
    // A second try is refused as well and must not repeat the message, which is why the pane holds
    // just one line.
    QVERIFY(!body.close());
    QCOMPARE(shownLines(displayOf(body)), QStringList{ "#6e6e6e|<stamp>Closing when the current work is done." });
    QVERIFY(feed(fifo, "A,n,m\n"));
    // Nobody calls close() again: the window goes away on its own after the fed table was loaded.
    // Its pane can still be read then, as hiding a window does not destroy it.
    QTRY_VERIFY(!body.isVisible());
    QVERIFY(unwrapped(shownLines(displayOf(body))).last().contains(QLatin1String("|Loaded ")));
#else
    QSKIP("needs a named pipe");
#endif
}

void TestWindow::droppedFileLoads_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("loads");

    const QString path = dir.filePath(QStringLiteral("dropped.csv"));
    QTest::newRow("one table") << QList<QUrl>{ QUrl::fromLocalFile(path) } << true;
    // The same good table twice: refused for the number of files, not for what they are.
    QTest::newRow("two files") << QList<QUrl>{ QUrl::fromLocalFile(path), QUrl::fromLocalFile(path) } << false;
    QTest::newRow("not a local file") << QList<QUrl>{ QUrl(QStringLiteral("https://example.org/t.csv")) } << false;
}

// Dropped anywhere on the window, the pane included. While a file is
// dragged over it, the window says whether and what it would load, and
// refuses what it would not.
void TestWindow::droppedFileLoads()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, loads);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("dropped.csv")), "A,dropped,ann\n"));
    Body body;
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    // The pane's viewport is the widget under the mouse, and it could take or refuse the drag on
    // its own before the window sees it. Events sent to it show that the window still decides.
    QWidget *target = displayOf(body)->viewport();
    const QLabel *status = body.findChild<QLabel *>(QStringLiteral("Target"));
    const QString idle = status->text();
    QMimeData mime;
    mime.setUrls(urls);
    // Drag events are made by hand and sent directly, so no real mouse or desktop takes part. They
    // only point to the mime data, which has to outlive them.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QCOMPARE(enter.dropAction() != Qt::IgnoreAction, loads);
    QCOMPARE(status->text().startsWith(QLatin1String("Drop to load ")), loads);
    // The text changes for a refused drag too, to say so, while the style sheet that marks the
    // pane is set only when the file would be loaded.
    QVERIFY(status->text() != idle);
    QCOMPARE(!displayOf(body)->styleSheet().isEmpty(), loads);
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QCOMPARE(move.isAccepted(), loads);

    QSignalSpy done(&body, &Body::done);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // A load gets up to ten seconds. For a refused drop the test waits 200 ms and wants to see no
    // signal.
    QCOMPARE(done.wait(loads ? 10000 : 200), loads);
    QCOMPARE(body.conversion().lines(), loads ? QStringList{ "dropped:\tann" } : QStringList());
    QCOMPARE(status->text(), idle);
    QVERIFY(displayOf(body)->styleSheet().isEmpty());

    // A drag that leaves again leaves the window as it was.
    QDragEnterEvent again(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &again);
    QVERIFY(status->text() != idle);
    QDragLeaveEvent leave;
    QApplication::sendEvent(&body, &leave);
    QCOMPARE(status->text(), idle);
    QVERIFY(displayOf(body)->styleSheet().isEmpty());
}

void TestWindow::shortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("tooltipOf");

    QTest::newRow("Ctrl+O loads") << QKeySequence(QStringLiteral("Ctrl+O")) << "load" << "LoadTable";
    QTest::newRow("Ctrl+S makes aliases") << QKeySequence(QStringLiteral("Ctrl+S")) << "write" << "MakeAliases";
    QTest::newRow("F5 reloads") << QKeySequence(QStringLiteral("F5")) << "reload" << "LoadTable";
    // An empty button name means that no tooltip is checked, as quitting has no button here.
    QTest::newRow("Ctrl+Q quits") << QKeySequence(QStringLiteral("Ctrl+Q")) << "quit" << "";
}

void TestWindow::shortcuts()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, action);
    QFETCH(QString, tooltipOf);
    InDirectory in(dir.path());
    QVERIFY(writeFile(QStringLiteral("keys.csv"), "A,n,m\n"));
    // With no old file there is nothing to lose, so Ctrl+S writes at once and asks no question.
    QFile::remove(QStringLiteral("aliases"));
    Body body;
    body.show();
    // Qt matches shortcuts against the active window, so the keys would do nothing before the
    // window is active.
    QApplication::setActiveWindow(&body);
    QVERIFY(QTest::qWaitForWindowActive(&body));
    QVERIFY(load(body, QStringLiteral("keys.csv")));
    if (!tooltipOf.isEmpty()) {
        // The native form is compared because tooltips show keys as the platform writes them.
        const QString tip = button(body, qPrintable(tooltipOf))->toolTip();
        QVERIFY2(tip.contains(keys.toString(QKeySequence::NativeText)), qPrintable(tip));
    }

    QSignalSpy done(&body, &Body::done);
    QTest::keySequence(&body, keys);
    if (action == QLatin1String("load")) {
        QFileDialog *dialog = body.findChild<QFileDialog *>();
        QVERIFY(dialog->isVisible());
        dialog->reject();
    } else if (action == QLatin1String("write")) {
        QVERIFY(done.wait());
        QVERIFY(readFile(QStringLiteral("aliases")).endsWith("n:\tm\n"));
    } else if (action == QLatin1String("reload")) {
        QVERIFY(done.wait());
        // Two summaries: one from the load above and one from F5, which loads the same table again
        // without a dialog.
        QCOMPARE(unwrapped(shownLines(displayOf(body))).filter(QStringLiteral("|Loaded ")).size(), 2);
    } else {
        // Works only because initTestCase() turned off quitting with the last window; otherwise
        // closing here would end the application in the middle of the run.
        QTRY_VERIFY(!body.isVisible());
    }
}

// A first run opens showing about 100 columns and 30 lines of the pane;
// later runs open where and as large as the window was closed.
void TestWindow::sizeAndPlaceRemembered()
{
    {
        Body body;
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        // As large as that, or as the screen leaves room for, the frame
        // of the window included.
        const QSize wanted = body.sizeHint();
        const QRect room = body.screen()->availableGeometry();
        // The window has either the size it wants or, on a small screen, less than the room there
        // is, since the frame needs space as well.
        QVERIFY(body.width() == wanted.width() || body.width() < room.width());
        QVERIFY(body.height() == wanted.height() || body.height() < room.height());
        // The system may place the window and add its frame only after it is shown, so this is
        // tried until it holds.
        QTRY_VERIFY(room.contains(body.frameGeometry()));
        body.resize(wanted);
        QTRY_COMPARE(body.size(), wanted);
        const QPlainTextEdit *display = displayOf(body);
        const QFontMetrics metrics(display->font());
        // Measures the room that the time stamp and 100 more characters need in the pane's font.
        // It is done at the wanted size, set above, so a small screen does not decide the result.
        QVERIFY2(display->viewport()->width() >= metrics.horizontalAdvance(QString(displayStampWidth + 100, 'x')),
                 qPrintable(QString::number(display->viewport()->width())));
        QVERIFY(display->viewport()->height() >= 30 * metrics.height());
        body.setGeometry(60, 70, 640, 480);
        QTRY_COMPARE(body.geometry(), QRect(60, 70, 640, 480));
        QVERIFY(body.close());
    }
    Body again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    // geometry() leaves out the frame, as setGeometry() did, so equal numbers mean the same place
    // and size.
    QCOMPARE(again.geometry(), QRect(60, 70, 640, 480));
}

// The window reads tables as --encoding and --separator say.
void TestWindow::readsWithCommandLineSettings()
{
    const QString path = dir.filePath(QStringLiteral("semicolons.csv"));
    // 0xE9 and 0xFC are é and ü in windows-1252, but as they stand here they are not valid UTF-8,
    // so the right names prove that the encoding was used.
    QVERIFY(writeFile(path, "A;caf\xe9;m\xfcller@example.org\n"));
    Body body;
    // Both settings have to be made before the load, which reads the table with what it finds when
    // it starts.
    body.setEncoding(TextEncoding::named("windows-1252"));
    body.setSeparator(QLatin1Char(';'));
    QVERIFY(load(body, path));
    QCOMPARE(body.conversion().lines(), QStringList{ QString::fromUtf8("caf\xc3\xa9:\tm\xc3\xbcller@example.org") });
}

void TestWindow::changeSummary_data()
{
    QTest::addColumn<bool>("verbose");

    QTest::newRow("quiet") << false;
    QTest::newRow("verbose") << true;
}

// A write says in one line what it changed in the old file, and each name
// only while "Verbose" is ticked.
void TestWindow::changeSummary()
{
    QFETCH(bool, verbose);
    InDirectory in(dir.path());
    // Against this file the table below adds new, drops gone and gives sales a second member,
    // which makes one change of each kind.
    QVERIFY(writeFile(QStringLiteral("aliases"), "sales: ann\ngone: bob\n"));
    QVERIFY(writeFile(QStringLiteral("changes.csv"), "A,sales,ann,carl\nA,new,dora\n"));
    Body body;
    body.findChild<QCheckBox *>(QStringLiteral("Verbose"))->setChecked(verbose);
    QVERIFY(load(body, QStringLiteral("changes.csv")));
    QVERIFY(write(body));

    QStringList shown;
    // Cuts off the look before the first bar and keeps the text, since only the wording is
    // compared here.
    for (const QString &line : unwrapped(shownLines(displayOf(body), false)))
        shown.append(line.section(QLatin1Char('|'), 1));
    QStringList details;
    if (verbose)
        details << "+ new: dora" << "- gone: bob" << "~ sales: ann -> ann, carl";
    // The load tells what the write will change.
    const int preview = shown.indexOf(QStringLiteral("\"Make Aliases\" would change %1: +1 added, -1 removed, ~1 changed")
                                              .arg(absolute(QStringLiteral("aliases"))));
    // More than 0 and not just found: the heading of the load has to stand before it.
    QVERIFY2(preview > 0, qPrintable(shown.join(QLatin1Char('\n'))));
    QCOMPARE(shown.mid(preview + 1, details.size()), details);
    // indexOf() on a list compares whole lines, so this finds the write's own summary and not the
    // preview, which holds the same counts inside a longer line.
    const int summary = shown.indexOf(QStringLiteral("+1 added, -1 removed, ~1 changed"));
    QVERIFY2(summary > preview, qPrintable(shown.join(QLatin1Char('\n'))));
    QCOMPARE(shown.mid(summary + 1, details.size()), details);
    // Follows directly after the details, or after the summary itself when "Verbose" is off, so no
    // further line about names can slip in between.
    QCOMPARE(shown.at(summary + 1 + details.size()), QStringLiteral("** Finished"));
}

void TestWindow::logSignalReachesThePane()
{
    Body body;
    QSignalSpy finishing(&body, &Body::finishing);
    // Signals are public, so the test can send one for the window. The second call leaves the
    // colour out and gets the signal's default, black.
    emit body.log(QStringLiteral("through the signal"), Qt::red);
    emit body.log(QStringLiteral("black by default"));
    QCOMPARE(shownLines(displayOf(body)),
             QStringList({ "#ff0000|<stamp>through the signal", "#000000|<stamp>black by default" }));
    // A message alone must not look like the end of a run to whoever listens for finishing.
    QCOMPARE(finishing.count(), 0);
}

void TestWindow::growingWindow()
{
    Body body;
    body.resize(800, 500);
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    const QWidget *bar = body.findChild<QWidget *>(QStringLiteral("frame"));
    const QWidget *log = body.findChild<QWidget *>(QStringLiteral("Log"));
    const int barHeight = bar->height();
    const int logHeight = log->height();

    body.resize(1000, 800);
    QTRY_COMPARE(body.size(), QSize(1000, 800));
    QCOMPARE(bar->height(), barHeight);
    // The window grew from 500 to 800 in height. The button bar keeps its height, so all 300
    // pixels go to the log.
    QCOMPARE(log->height(), logHeight + 300);

    const QWidget *load = button(body, "LoadTable");
    const QWidget *make = button(body, "MakeAliases");
    QVERIFY(load->geometry().right() < make->geometry().left());
    // The right button reaches the edge of the bar, give or take one pixel, also after the window
    // became wider.
    QVERIFY(make->geometry().right() >= bar->width() - 1);
}

void TestWindow::asksBeforeLosingAliases_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("asked"); // empty: nothing asked
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("lastLine"); // %1: the aliases file

    // The old file has sales and gone.
    QTest::newRow("removes; Return writes")
            << QByteArray("A,sales,ann\n") << "1 alias removed" << int(Qt::Key_Return) << true
            << "#1a731a bold|Wrote %1: lines 1 below the header, aliases 1, time <t>";
    QTest::newRow("changes; Escape keeps the file")
            << QByteArray("A,sales,carl\nA,gone,bob\nA,new,dora\n") << "1 alias changed" << int(Qt::Key_Escape) << false
            << "#6e6e6e|Nothing was written; %1 is as it was.";
    // Adding loses nothing of the old file, so no question comes. The key 0 is not used in such
    // rows.
    QTest::newRow("only adds") << QByteArray("A,sales,ann\nA,gone,bob\nA,new,dora\n") << "" << 0 << true
                               << "#1a731a bold|Wrote %1: lines 3 below the header, aliases 3, time <t>";
    // The aliases are the same, yet the row expects a write: the old file has no header and a
    // space where the window writes a tab, so its bytes change. A file that already holds the very
    // lines is the case of sameLinesLeaveFile().
    QTest::newRow("unchanged") << QByteArray("A,sales,ann\nA,gone,bob\n") << "" << 0 << true
                               << "#1a731a bold|Wrote %1, its aliases unchanged: lines 2 below the header, "
                                  "aliases 2, time <t>";
}

// "Make Aliases" asks before a write that would remove or change aliases
// of the old file, naming the counts; one key answers. Declined, the old
// file stays as it was.
void TestWindow::asksBeforeLosingAliases()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, asked);
    QFETCH(int, key);
    QFETCH(bool, written);
    QFETCH(QString, lastLine);
    InDirectory in(dir.path());
    const QByteArray old("sales: ann\ngone: bob\n");
    QVERIFY(writeFile(QStringLiteral("aliases"), old));
    QVERIFY(writeFile(QStringLiteral("asked.csv"), csv));
    Body body;
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    QVERIFY(load(body, QStringLiteral("asked.csv")));

    QSignalSpy done(&body, &Body::done);
    QTest::mouseClick(button(body, "MakeAliases"), Qt::LeftButton);
    if (!asked.isEmpty()) {
        QDialog *box = nullptr;
        // The question comes up only some time after the click, so it is looked for until it is
        // there. The extra brackets mark the assignment inside the macro as intended.
        QTRY_VERIFY((box = body.findChild<QDialog *>(QStringLiteral("ConfirmWrite"))));
        QVERIFY(box->isVisible());
        const QString question = box->findChild<QLabel *>(QStringLiteral("Question"))->text();
        QVERIFY2(question.contains(asked), qPrintable(question));
        // While the question is open, the write counts as not done and the old file must be
        // untouched.
        QCOMPARE(done.count(), 0);
        QCOMPARE(readFile(QStringLiteral("aliases")), old);
        QTest::keyClick(box, Qt::Key(key));
    }
    // A declined write sends done as well, so this wait works for both answers.
    QTRY_COMPARE(done.count(), 1);
    QTRY_VERIFY(!body.isBusy());
    const QByteArray now = readFile(QStringLiteral("aliases"));
    QCOMPARE(now == old, !written);
    const QStringList shown = timesMasked(unwrapped(shownLines(displayOf(body), false)));
    QCOMPARE(shown.last(), lastLine.arg(absolute(QStringLiteral("aliases"))));
}

// "Make Aliases" of a table that gives the very lines of the file leaves
// the file as it is, and says so.
void TestWindow::sameLinesLeaveFile()
{
    InDirectory in(dir.path());
    QFile::remove(QStringLiteral("aliases")); // another test's: the write would ask first
    QVERIFY(writeFile(QStringLiteral("same.csv"), "A,sales,ann\nA,staff,bob\n"));
    Body body;
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    QVERIFY(load(body, QStringLiteral("same.csv")));
    QSignalSpy done(&body, &Body::done);
    QTest::mouseClick(button(body, "MakeAliases"), Qt::LeftButton);
    QTRY_COMPARE(done.count(), 1);
    QTRY_VERIFY(!body.isBusy());
    // Kept with its header, so the comparison after the second click covers the whole file.
    const QByteArray written = readFile(QStringLiteral("aliases"));

    QTest::mouseClick(button(body, "MakeAliases"), Qt::LeftButton);
    QTRY_COMPARE(done.count(), 2);
    QTRY_VERIFY(!body.isBusy());
    QCOMPARE(readFile(QStringLiteral("aliases")), written);
    const QStringList shown = timesMasked(unwrapped(shownLines(displayOf(body), false)));
    QCOMPARE(shown.last(), QStringLiteral("#1a731a bold|Left %1 as it was, since it already holds these lines: "
                                          "lines 2 below the header, aliases 2, time <t>")
                                   .arg(absolute(QStringLiteral("aliases"))));
}

// A table that gives no alias line, read with the wrong separator: the
// window offers to load it again with the one it looks written with, and
// keeps that choice.
void TestWindow::offersAnotherSeparator()
{
    InDirectory in(dir.path());
    // Two rows of one field each when split at commas, so the load gives no alias at all. Split at
    // semicolons they are the aliases n and o.
    QVERIFY(writeFile(QStringLiteral("semi.csv"), "A;n;m\nA;o;p\n"));
    {
        Body body;
        body.show();
        QVERIFY(load(body, QStringLiteral("semi.csv")));
        QVERIFY(body.conversion().lines().isEmpty());
        const QString last = unwrapped(shownLines(displayOf(body), false)).last();
        QVERIFY2(last.startsWith(QLatin1String("#cc0000 bold|Error: ")) && last.contains(QLatin1String("\";\"")),
                 qPrintable(last));
        QMessageBox *offer = body.findChild<QMessageBox *>(QStringLiteral("SeparatorOffer"));
        QVERIFY(offer && offer->isVisible());
        QVERIFY2(offer->text().contains(QLatin1String("\";\"")), qPrintable(offer->text()));
        QSignalSpy done(&body, &Body::done);
        // Return presses the offer's default button, which accepts it. The load that follows is
        // started by the window itself.
        QTest::keyClick(offer, Qt::Key_Return);
        QVERIFY(done.wait());
        QCOMPARE(body.conversion().lines(), QStringList({ "n:\tm", "o:\tp" }));
        QCOMPARE(body.findChild<QComboBox *>(QStringLiteral("Separator"))->currentData().toString(), QStringLiteral(";"));
    }
    Body again;
    // This window has loaded nothing, so the semicolon can only come from the settings.
    QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("Separator"))->currentData().toString(), QStringLiteral(";"));
}

// What the user set stays for the next run: "Verbose", "Write To", the
// log file's folder, the encoding, and the last tables, the newest of which
// F5 loads again.
void TestWindow::settingsRemembered()
{
    InDirectory in(dir.path());
    const QString table = dir.filePath(QStringLiteral("kept.csv"));
    QVERIFY(writeFile(table, "A,kept,ann\n"));
    const QString logs = dir.filePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(logs));
    {
        Body body;
        body.findChild<QCheckBox *>(QStringLiteral("Verbose"))->setChecked(true);
        // A name of the form that the window makes itself, with a date and a time. Of such a name
        // only the folder is kept, and the next window puts a new one in it.
        body.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->setText(logs + QStringLiteral("/log-240101-120000.dat"));
        body.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"))->setChecked(true);
        QComboBox *encoding = body.findChild<QComboBox *>(QStringLiteral("Encoding"));
        encoding->setCurrentIndex(encoding->findData(QStringLiteral("windows-1252")));
        // setCurrentIndex() does not send activated(), which Qt keeps for choices made by the
        // user, so the test sends it to have the window take the encoding over.
        emit encoding->activated(encoding->currentIndex());
        QVERIFY(load(body, table));
    }
    {
        Body again;
        QVERIFY(again.findChild<QCheckBox *>(QStringLiteral("Verbose"))->isChecked());
        QVERIFY(again.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"))->isChecked());
        const QString logFile = again.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->text();
        // The folder's path is escaped because it may hold characters with a meaning in patterns,
        // such as a dot. Date and time are matched as digits only, as they change from run to run.
        QVERIFY2(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(logs) + QStringLiteral("/log-\\d{6}-\\d{6}\\.dat$"))
                         .match(logFile).hasMatch(),
                 qPrintable(logFile));
        QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("Encoding"))->currentData().toString(),
                 QStringLiteral("windows-1252"));
        QVERIFY(displayOf(again)->placeholderText().contains(absolute(table)));
        QVERIFY(again.findChild<QToolButton *>(QStringLiteral("RecentTables"))->isEnabled());
        // A name of the user's own is kept as it is.
        again.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->setText(logs + QStringLiteral("/quillet.log"));
        again.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"))->setChecked(false);
        QSignalSpy done(&again, &Body::done);
        // No path is given: the window has to know the last table from the run before.
        again.reload();
        QVERIFY(done.wait());
        QCOMPARE(again.conversion().lines(), QStringList{ "kept:\tann" });
    }
    Body third;
    QCOMPARE(third.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->text(), logs + QStringLiteral("/quillet.log"));
    QVERIFY(!third.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"))->isChecked());
}

// Before any load the pane says how to begin and where the output goes;
// the line under it names that file, and "Open Folder" shows its folder.
void TestWindow::startSaysHowToBegin()
{
    InDirectory in(dir.path());
    Body body;
    body.show();
    const QString aliases = absolute(QStringLiteral("aliases"));
    const QString hint = displayOf(body)->placeholderText();
    QVERIFY2(hint.contains(QStringLiteral("\"Load Table…\"")) && hint.contains(aliases), qPrintable(hint));
    QVERIFY(body.findChild<QLabel *>(QStringLiteral("Target"))->text().contains(aliases));
    QCOMPARE(body.windowTitle(), QStringLiteral("Quillet"));

    UrlCatcher catcher;
    // Sends "file" addresses to the catcher, so no real file manager opens during the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QTest::mouseClick(button(body, "OpenFolder"), Qt::LeftButton);
    // Has to be undone before the catcher goes out of scope, or a later request would go to an
    // object that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls, QList<QUrl>{ QUrl::fromLocalFile(QDir(dir.path()).absolutePath()) });
}

// Every control has a name for screen readers, labels lead to their
// controls, and Tab goes through the window as it reads.
void TestWindow::keyboardAndAccessibility_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("order");

    // These controls come before and after both views, so only the middle of the order differs.
    // "qt_tabwidget_tabbar" is the name that QTabWidget gives its own tab bar.
    const QStringList top{ "LoadTable", "RecentTables", "OpenTable", "MakeAliases", "qt_tabwidget_tabbar" };
    const QStringList bottom{ "Separator", "Encoding", "OpenFolder" };
    QTest::newRow("log") << "LogPage" << top + QStringList{ "LogDisp", "IsWriteTo", "LogFileName", "Verbose" } + bottom;
    QTest::newRow("aliases") << "AliasesPage" << top + QStringList{ "Filter", "ChangesOnly", "AliasView" } + bottom;
}

// Every control has a name for screen readers, labels lead to their
// controls, and Tab goes through the window as it reads, in either view.
void TestWindow::keyboardAndAccessibility()
{
    QFETCH(QString, view);
    QFETCH(QStringList, order);
    Body body;
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    QTabWidget *views = body.findChild<QTabWidget *>(QStringLiteral("Views"));
    views->setCurrentWidget(body.findChild<QWidget *>(view));
    QStringList shown;
    // The focus chain is a ring, so the walk starts at this button and ends when it comes round to
    // it again. The order is therefore the one seen from the window's first control.
    QWidget *w = button(body, "LoadTable");
    do {
        // A widget with a focus proxy hands its focus on.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(&body) && w->window() == &body) {
            shown.append(w->objectName());
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
        w = w->nextInFocusChain();
    } while (w->objectName() != QLatin1String("LoadTable"));
    // Joined into one string, so a failure shows the whole order and not just the first place that
    // differs.
    QCOMPARE(shown.join(QLatin1Char(' ')), order.join(QLatin1Char(' ')));

    for (const char *label : { "SeparatorLabel", "EncodingLabel", "FilterLabel" })
        QVERIFY(body.findChild<QLabel *>(QLatin1String(label))->buddy());
    QStringList keys;
    for (QAbstractButton *b : body.findChildren<QAbstractButton *>()) {
        // Collects the letter after "&" in lower case: a text like "Aliase &erstellen" gives "e".
        // A text without "&" gives an empty string, which the check below turns into a failure.
        // Buttons without text have no such letter and are left out.
        if (b->window() == &body && b->isVisibleTo(&body) && !b->text().isEmpty())
            keys.append(b->text().section(QLatin1Char('&'), 1).left(1).toLower());
    }
    for (int i = 0; i < views->count(); ++i)
        keys.append(views->tabText(i).section(QLatin1Char('&'), 1).left(1).toLower());
    QVERIFY(!keys.contains(QString()));
    // Two controls with the same Alt key would make the set smaller than the list. Tabs count too,
    // as they share the window's keys with the buttons.
    QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size());
}

// New lines come into view after the window was made smaller or larger,
// unless the user scrolled up to read.
void TestWindow::logFollowsTheEndAfterResize()
{
    InDirectory in(dir.path());
    QByteArray csv;
    // Far more lines than fit, so the scroll bar has a range in both window sizes used below.
    for (int i = 0; i < 200; ++i)
        csv += "A,a" + QByteArray::number(i) + ",m\n";
    QVERIFY(writeFile(QStringLiteral("follow.csv"), csv));
    Body body;
    body.resize(900, 700);
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    QScrollBar *bar = displayOf(body)->verticalScrollBar();
    QVERIFY(load(body, QStringLiteral("follow.csv")));
    QCOMPARE(bar->value(), bar->maximum());
    body.resize(640, 400);
    QTRY_COMPARE(body.size(), QSize(640, 400));
    QVERIFY(load(body, QStringLiteral("follow.csv")));
    QCOMPARE(bar->value(), bar->maximum());
    body.resize(900, 700);
    QTRY_COMPARE(body.size(), QSize(900, 700));
    // Checked without another load: making the window larger must by itself keep the last line in
    // view.
    QCOMPARE(bar->value(), bar->maximum());

    // Moves away from the end as a reader would. The next load adds its lines below, and the view
    // has to stay at 20.
    bar->setValue(20);
    QVERIFY(load(body, QStringLiteral("follow.csv")));
    QCOMPARE(bar->value(), 20);
}

// The aliases of a load as a table: each with its members, its row, its
// warnings and its state against the aliases file, the removed ones after;
// sorted by any column, filtered by name or member (old ones too).
void TestWindow::aliasTable()
{
    InDirectory in(dir.path());
    QVERIFY(writeFile(QStringLiteral("aliases"), "sales: ann\ngone: bob\nsame: x\n"));
    QVERIFY(writeFile(QStringLiteral("table.csv"), "R,team,ann,carl\nA,sales,team\nA,same,x\nA,new,dora\nA,SALES,zed\n"));
    Body body;
    body.show();
    QTableView *view = body.findChild<QTableView *>(QStringLiteral("AliasView"));
    // The testers check the models whenever these signal a change, so they are made before the
    // load and stay through the sorting and filtering below. Both are needed: the proxy that the
    // view shows and the model under it.
    QAbstractItemModelTester proxyTester(view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester modelTester(qobject_cast<QSortFilterProxyModel *>(view->model())->sourceModel(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(load(body, QStringLiteral("table.csv")));
    QCOMPARE(body.findChild<QTabWidget *>(QStringLiteral("Views"))->currentWidget()->objectName(),
             QStringLiteral("AliasesPage"));

    // Alias, state, CSV line, warnings, members, members before.
    QCOMPARE(shownRows(view), QStringList({ "sales|changed|2||ann, carl|ann", "same|unchanged|3||x|",
                                            "new|added|4||dora|", "SALES|ignored|5|1|zed|", "gone|removed||||bob" }));
    QLabel *counts = body.findChild<QLabel *>(QStringLiteral("Counts"));
    // The 4 are the alias rows of the table, the ignored SALES among them although none of the
    // states counts it. The removed gone is counted as removed but is not one of the 4.
    QCOMPARE(counts->text(),
             QStringLiteral("Aliases 4: added 1, removed 1, changed 1, unchanged 1. Warnings: 1 (the log lists them)."));
    const QModelIndex warned = view->model()->index(3, AliasModel::Warnings);
    QVERIFY(!warned.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY2(warned.data(Qt::ToolTipRole).toString().contains(QLatin1String("only the first takes effect")),
             qPrintable(warned.data(Qt::ToolTipRole).toString()));
    // Only carl is new against the old file, so only carl is marked.
    QCOMPARE(view->model()->index(0, AliasModel::Members).data(AliasModel::MarkedRole).toString(),
             QStringLiteral("ann, <b style=\"color:#1a731a\">carl</b>"));

    view->sortByColumn(AliasModel::Name, Qt::AscendingOrder);
    QStringList names;
    for (const QString &row : shownRows(view))
        names.append(row.section(QLatin1Char('|'), 0, 0));
    // Case does not matter for the order: sales and SALES count as equal and stay in the order of
    // the table.
    QCOMPARE(names, QStringList({ "gone", "new", "sales", "SALES", "same" }));
    view->sortByColumn(AliasModel::Members, Qt::DescendingOrder);
    QCOMPARE(view->model()->index(0, AliasModel::Name).data().toString(), QStringLiteral("SALES")); // zed
    QCOMPARE(view->model()->index(1, AliasModel::Name).data().toString(), QStringLiteral("same")); // x
    view->sortByColumn(AliasModel::State, Qt::AscendingOrder);
    // States are not sorted by their words, or "added" would come first; the removed alias leads
    // instead.
    QCOMPARE(view->model()->index(0, AliasModel::Name).data().toString(), QStringLiteral("gone"));

    QLineEdit *filter = body.findChild<QLineEdit *>(QStringLiteral("Filter"));
    // gone has no members now, so the match comes from its old member bob, with upper and lower
    // case taken as equal.
    QTest::keyClicks(filter, QStringLiteral("BOB"));
    QTRY_COMPARE(view->model()->rowCount(), 1);
    QCOMPARE(view->model()->index(0, AliasModel::Name).data().toString(), QStringLiteral("gone"));
    QVERIFY2(counts->text().endsWith(QLatin1String(" Shown: 1.")), qPrintable(counts->text()));
    filter->setText(QStringLiteral("sa"));
    QTRY_COMPARE(view->model()->rowCount(), 3); // sales, same, SALES
    filter->clear();
    body.findChild<QCheckBox *>(QStringLiteral("ChangesOnly"))->setChecked(true);
    // same is unchanged and SALES is ignored, so neither counts as a change.
    QTRY_COMPARE(view->model()->rowCount(), 3); // gone, sales, new
    QVERIFY(shownRows(view).filter(QStringLiteral("unchanged")).isEmpty());
}

// The confirmation lists the aliases a write removes, changes and adds, a
// changed one's members before and after side by side with the
// difference marked, and still names the counts and the file.
void TestWindow::confirmationListsTheChanges()
{
    InDirectory in(dir.path());
    const QByteArray old("sales: ann, bob\ngone: bob\nsame: x\n");
    QVERIFY(writeFile(QStringLiteral("aliases"), old));
    QVERIFY(writeFile(QStringLiteral("table.csv"), "A,sales,ann,carl\nA,same,x\nA,new,dora\n"));
    Body body;
    body.show();
    QVERIFY(load(body, QStringLiteral("table.csv")));
    QTest::mouseClick(button(body, "MakeAliases"), Qt::LeftButton);
    QDialog *box = nullptr;
    QTRY_VERIFY((box = body.findChild<QDialog *>(QStringLiteral("ConfirmWrite"))));
    const QString question = box->findChild<QLabel *>(QStringLiteral("Question"))->text();
    for (const QString &part : { absolute(QStringLiteral("aliases")), QStringLiteral("1 alias removed"),
                                 QStringLiteral("1 alias changed"), QStringLiteral("1 alias added") })
        QVERIFY2(question.contains(part), qPrintable(question));

    // State, alias, members before, members after, CSV line.
    const QTableView *changes = box->findChild<QTableView *>(QStringLiteral("Changes"));
    QStringList shown;
    const QHeaderView *header = changes->horizontalHeader();
    for (int r = 0; r < changes->model()->rowCount(); ++r) {
        QStringList cells;
        for (int v = 0; v < header->count(); ++v) {
            // Walks the columns from left to right as the user sees them, which here differs from
            // the model's order. shownRows() goes by the model, so it cannot be used for this.
            if (!header->isSectionHidden(header->logicalIndex(v)))
                cells.append(changes->model()->index(r, header->logicalIndex(v)).data().toString());
        }
        shown.append(cells.join(QLatin1Char('|')));
    }
    // The losses come first and the additions last, while same, which does not change, is left
    // out. The removed alias has no members after and no CSV line, the added one no members
    // before.
    QCOMPARE(shown, QStringList({ "removed|gone|bob||", "changed|sales|ann, bob|ann, carl|1", "added|new||dora|3" }));
    // Each side marks its own half of the difference: bob is struck out among the old members and
    // carl is bold among the new, while ann, in both, stays plain.
    QCOMPARE(changes->model()->index(1, AliasModel::OldMembers).data(AliasModel::MarkedRole).toString(),
             QStringLiteral("ann, <s style=\"color:#b00000\">bob</s>"));
    QCOMPARE(changes->model()->index(1, AliasModel::Members).data(AliasModel::MarkedRole).toString(),
             QStringLiteral("ann, <b style=\"color:#1a731a\">carl</b>"));

    // Enter in the list writes.
    QSignalSpy done(&body, &Body::done);
    // The key goes to whatever has the focus when the box opens, without a click, so a single key
    // is enough to confirm.
    QTest::keyClick(box->focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(done.count(), 1);
    QVERIFY(readFile(QStringLiteral("aliases")) != old);
    QTRY_VERIFY(!body.isBusy());
    QTableView *view = body.findChild<QTableView *>(QStringLiteral("AliasView"));
    // After the write the table is compared with the new file: gone has left the list, and the
    // three others are all unchanged.
    QCOMPARE(view->model()->rowCount(), 3);
    QCOMPARE(shownRows(view).filter(QStringLiteral("|unchanged")).size(), 3);
}

void TestWindow::reloadsATableSavedAgain_data()
{
    QTest::addColumn<QString>("how");
    // reloadsATableSavedAgain() compares these texts, in part by how they begin and end, so
    // "rename, held open" takes the path of "rename" and adds the open reader.
    QTest::newRow("written in place") << "in place";
    QTest::newRow("replaced by a renamed file") << "rename";
    QTest::newRow("removed, then written") << "remove";
    // The old file stays while a reader holds it open: its watch hears
    // only that it lost its name.
    QTest::newRow("replaced while the old file is open") << "rename, held open";
}

// A table saved again is loaded again without a click, however its editor
// saves it, and so is the next save; "Open in Spreadsheet" hands the table
// to the desktop.
void TestWindow::reloadsATableSavedAgain()
{
    QFETCH(QString, how);
    InDirectory in(dir.path());
    QFile::remove(QStringLiteral("aliases"));
    const QString table = dir.filePath(QStringLiteral("live.csv"));
    QVERIFY(writeFile(table, "A,one,ann\n"));
    Body body;
    body.show();
    QVERIFY(load(body, table));
    QTableView *view = body.findChild<QTableView *>(QStringLiteral("AliasView"));
    QCOMPARE(view->model()->rowCount(), 1);

    // Lives outside the lambda so that, once opened, it stays open over both saves. It goes on
    // holding the very first file, whatever then takes its name.
    QFile held(table);
    const auto save = [&how, &table, &held](const QByteArray &text) {
        if (how.startsWith(QLatin1String("rename"))) {
            if (how.endsWith(QLatin1String("held open")) && !held.isOpen() && !held.open(QIODevice::ReadOnly))
                return false;
            // QSaveFile writes to a temporary file and gives it the table's name in commit(), so
            // the path points to a new file afterwards. A watch on the old file alone would miss
            // the next save.
            QSaveFile file(table);
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
        }
        if (how == QLatin1String("remove")) {
            QFile::remove(table);
            // Leaves the path without a file for a moment, long enough for the window to notice,
            // before the table is written anew.
            QTest::qWait(100);
        }
        return writeFile(table, text);
    };
    QSignalSpy done(&body, &Body::done);
    QVERIFY(save("A,one,ann\nA,two,bob\n"));
    // No call starts this load, so the done signal shows that the window noticed the save by
    // itself.
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    QCOMPARE(view->model()->rowCount(), 2);
    QVERIFY(save("A,one,ann\nA,two,bob\nA,three,carl\n"));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
    QCOMPARE(view->model()->rowCount(), 3);
    // Time for a surplus load to show itself, as one save can cause several notices of a change.
    QTest::qWait(500);
    QCOMPARE(done.count(), 2); // each save loaded once

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QTest::mouseClick(button(body, "OpenTable"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls, QList<QUrl>{ QUrl::fromLocalFile(table) });
}

// Makes a QApplication, which widgets need, before the tests run.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
