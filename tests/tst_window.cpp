#include "window/body.h"
#include "window/logarea.h"
#include "windowsupport.h"

#include <QFileDialog>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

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

private:
    QTemporaryDir dir;
    QTemporaryDir settingsDir;
};

// Runs in dir as the current directory, where "Make Aliases" writes.
class InDirectory
{
public:
    explicit InDirectory(const QString &path) : before(QDir::currentPath()) { QDir::setCurrent(path); }
    ~InDirectory() { QDir::setCurrent(before); }

private:
    QString before;
};

static QPushButton *button(const Body &body, const char *name)
{
    return body.findChild<QPushButton *>(QLatin1String(name));
}

static bool load(Body &body, const QString &path)
{
    QSignalSpy done(&body, &Body::done);
    body.csvFileSelected(path);
    return done.wait(10000);
}

static bool write(Body &body)
{
    QSignalSpy done(&body, &Body::done);
    body.makeAliases();
    return done.wait(10000);
}

static QString absolute(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Lines whose times vary, with the times masked.
static QStringList timesMasked(QStringList lines)
{
    lines.replaceInStrings(QRegularExpression(QStringLiteral("time \\d+(\\.\\d)? m?s$")), QStringLiteral("time <t>"));
    return lines;
}

#ifdef Q_OS_UNIX
// A table that arrives only when the test writes it: a load of it lasts
// as long as the test wants.
static bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

static bool feed(const QString &fifo, const QByteArray &bytes)
{
    QFile file(fifo);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
#endif

void TestWindow::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(settingsDir.isValid());
    useTestSettings(settingsDir.path());
    // Ctrl+Q closes the window under test, which must not end the test.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestWindow::init()
{
    QSettings().clear();
}

void TestWindow::dialogBelongsToTheWindow()
{
    Body body;
    body.show();
    QFileDialog *dialog = body.findChild<QFileDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), &body);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->nameFilters(), QStringList({ "CSV files (*.csv *.txt)", "All files (*)" }));
    QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("CSV files (*.csv *.txt)"));
    QVERIFY(!dialog->isVisible());

    QTest::mouseClick(button(body, "LoadCSV"), Qt::LeftButton);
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
        QTest::mouseClick(button(body, "LoadCSV"), Qt::LeftButton);
        QFileDialog *dialog = body.findChild<QFileDialog *>();
        QSignalSpy done(&body, &Body::done);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setDirectory(dir.path());
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // what "Open" does

        QVERIFY(done.wait());
        QCOMPARE(body.conversion().lines(), QStringList{ QStringLiteral("staff:\tann, bob") });
        const QStringList shown = shownLines(displayOf(body));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first(), QStringLiteral("#000000|<stamp>staff:\tann, bob"));
    }
    // The next run's dialog opens where the table was found.
    Body again;
    QCOMPARE(again.findChild<QFileDialog *>()->directory().absolutePath(), QDir(dir.path()).absolutePath());
}

void TestWindow::cancellingLoadsNothing()
{
    Body body;
    body.show();
    QSignalSpy done(&body, &Body::done);
    QTest::mouseClick(button(body, "LoadCSV"), Qt::LeftButton);
    body.findChild<QFileDialog *>()->reject();
    QVERIFY(!done.wait(200));
    QVERIFY(!body.isBusy());
    QVERIFY(body.conversion().rows().isEmpty());
    QCOMPARE(displayOf(body)->toPlainText(), QString());
}

// "Make Aliases" stays off until a load gives something to write, and a
// failed load turns it off again.
void TestWindow::makeAliasesButtonWrites()
{
    InDirectory in(dir.path());
    QVERIFY(writeFile(QStringLiteral("aliases"), "postmaster:\troot\n"));
    QVERIFY(writeFile(QStringLiteral("table.csv"), "A,n,m\n"));
    QVERIFY(writeFile(QStringLiteral("semicolons.csv"), "A;n;m\n"));
    Body body;
    body.show();
    QPushButton *make = button(body, "MakeAliases");
    QVERIFY(!make->isEnabled());
    QVERIFY(load(body, QStringLiteral("semicolons.csv")));
    QVERIFY(!make->isEnabled());
    QVERIFY(load(body, QStringLiteral("table.csv")));
    QVERIFY(make->isEnabled());
    QSignalSpy done(&body, &Body::done);
    QTest::mouseClick(make, Qt::LeftButton);
    QVERIFY(done.wait());
    const QByteArray written = readFile(QStringLiteral("aliases"));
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

    const QByteArray table("R,team,ann,bob\nC,Staff\nA,staff,team\nA\n\nA,root,team\n");
    QTest::newRow("load") << table << false << false
                          << "#1a731a bold|Loaded %1/table.csv: rows 6, aliases 2, comments 1, rules 1, warnings 1, time <t>";
    QTest::newRow("failed load") << QByteArray() << false << false
                                 << "#cc0000 bold|Error: %1/table.csv was not loaded; "
                                    "nothing can be written until a load succeeds.";
    QTest::newRow("write") << table << true << false
                           << "#1a731a bold|Wrote %1/aliases: lines 4 below the header, aliases 2, time <t>";
    QTest::newRow("failed write") << table << true << true
                                  << "#cc0000 bold|Error: %1/aliases was not written; the old file is unchanged.";
}

// One line after each load and write says what was done, or, in red,
// what was not.
void TestWindow::summaries()
{
    QFETCH(QByteArray, csv);
    QFETCH(bool, makeAliases);
    QFETCH(bool, aliasesIsADirectory);
    QFETCH(QString, lastLine);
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
    const QStringList shown = timesMasked(shownLines(displayOf(body)));
    QCOMPARE(shown.last(), lastLine.arg(absolute(folder)));
}

// Each look means one thing: aliases lines marked for their characters
// never look like warnings or errors, and the log file stays plain text.
void TestWindow::looks()
{
    InDirectory in(dir.path());
    const QString logFile = dir.filePath(QStringLiteral("looks.dat"));
    QVERIFY(writeFile(QStringLiteral("looks.csv"),
                      "A,plain,ann@example.org\nA,accent,j\xc3\xbcrgen@example.org\nA\n"
                      "A,euro,\xe2\x82\xac\nA,smile,\xf0\x9f\x98\x80\n"));
    Body body;
    body.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->setText(logFile);
    body.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"))->setChecked(true);
    QVERIFY(load(body, QStringLiteral("looks.csv")));
    QVERIFY(load(body, QStringLiteral("missing.csv")));

    QMap<QString, QString> lookOf; // first words of a line's text -> its look
    for (const QString &line : shownLines(displayOf(body), false)) {
        const int bar = line.indexOf(QLatin1Char('|'));
        lookOf.insert(line.mid(bar + 1).section(QRegularExpression(QStringLiteral("[:\\t ]")), 0, 0), line.left(bar));
    }
    const QString output = lookOf.value(QStringLiteral("plain"));
    const QString marked = lookOf.value(QStringLiteral("accent"));
    const QString warning = lookOf.value(QStringLiteral("Warning"));
    const QString summary = lookOf.value(QStringLiteral("Loaded"));
    const QString error = lookOf.value(QStringLiteral("Error"));
    QCOMPARE(lookOf.value(QStringLiteral("euro")), marked);
    QCOMPARE(lookOf.value(QStringLiteral("smile")), marked);
    const QStringList looks{ output, marked, warning, summary, error };
    QCOMPARE(QSet<QString>(looks.cbegin(), looks.cend()).size(), looks.size());
    QVERIFY(!marked.endsWith(QLatin1String(" bold")));
    QVERIFY(warning.endsWith(QLatin1String(" bold")));
    QVERIFY(error.endsWith(QLatin1String(" bold")));

    const QString file = QString::fromUtf8(readFile(logFile));
    QVERIFY2(file.contains(QStringLiteral(": Warning: CSV line 3 is an alias row without a name; it gives no line.\n")),
             qPrintable(file));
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
    QCOMPARE(shown.size(), maxLines);
    QVERIFY2(shown.at(shown.size() - 2).endsWith(QStringLiteral("|a4999:\tm4999")), qPrintable(shown.at(shown.size() - 2)));
    QVERIFY(shown.last().contains(QStringLiteral("Loaded ")));
    const QString file = QString::fromUtf8(readFile(logFile));
    QCOMPARE(file.count(QStringLiteral(":\tm")), toFile ? aliases : 0);
}

void TestWindow::verbose_data()
{
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<QStringList>("details");

    QTest::newRow("quiet") << false << QStringList();
    QTest::newRow("verbose") << true
                             << QStringList{ "#6e6e6e|<stamp>Rule \"team\" from CSV line 1 replaced 2 fields.",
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
    const QStringList shown = shownLines(displayOf(body));
    QCOMPARE(shown.mid(0, details.size()), details);
    QCOMPARE(shown.mid(details.size()).filter(QStringLiteral("Rule ")), QStringList());
    QCOMPARE(shown.size(), details.size() + 3);
}

// A click into the pane, or a selection, never splices the next messages
// into the lines before.
void TestWindow::appendsAtTheEndAfterAClick()
{
    InDirectory in(dir.path());
    QVERIFY(writeFile(QStringLiteral("click.csv"), "A,one,ann\nA,two,bob\nA,three,carl\n"));
    Body body;
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    QVERIFY(load(body, QStringLiteral("click.csv")));
    QPlainTextEdit *display = displayOf(body);
    const QStringList before = shownLines(display);

    const QRect second = display->cursorRect(QTextCursor(display->document()->findBlockByNumber(1)));
    QTest::mouseClick(display->viewport(), Qt::LeftButton, Qt::NoModifier, second.center() + QPoint(40, 0));
    QVERIFY(display->textCursor().blockNumber() == 1 && display->textCursor().positionInBlock() > 0);
    QTest::mouseClick(button(body, "MakeAliases"), Qt::LeftButton);
    QTRY_VERIFY(!body.isBusy());

    const QStringList after = shownLines(display);
    QCOMPARE(after.mid(0, before.size()), before);
    QVERIFY2(after.last().contains(QLatin1String("|Wrote ")), qPrintable(after.last()));
}

// What the progress bar shows: each stage in turn, as done out of total,
// and the conversion the same as without it.
void TestWindow::progressCoversEveryStage()
{
    QByteArray table;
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
    reported.setProgress([&](Conversion::Stage stage, qint64 done, qint64 total) {
        if (stages.isEmpty() || stages.last() != stage)
            stages.append(stage);
        ++reports;
        inRange = inRange && done >= 0 && (total == 0 || done <= total);
    });
    QVERIFY(reported.load(path));
    QVERIFY(reported.makeAliases(dir.filePath(QStringLiteral("progress-aliases"))));
    QCOMPARE(stages, QVector<Conversion::Stage>({ Conversion::Stage::Reading, Conversion::Stage::Expanding,
                                                  Conversion::Stage::Building, Conversion::Stage::Writing }));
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
    QVERIFY(QFile::remove(QStringLiteral("aliases")));

    Body body;
    body.show();
    QProgressBar *progress = body.findChild<QProgressBar *>(QStringLiteral("Progress"));
    QSignalSpy done(&body, &Body::done);
    body.csvFileSelected(slow + QStringLiteral("/table.csv"));
    body.makeAliases();
    QVERIFY(body.isBusy());
    QVERIFY(!button(body, "LoadCSV")->isEnabled());
    QVERIFY(!button(body, "MakeAliases")->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QVERIFY(!progress->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), 3000);
    QVERIFY2(progress->format().startsWith(QLatin1String("Reading the table")), qPrintable(progress->format()));
    QCOMPARE(done.count(), 0);
    QVERIFY(!button(body, "LoadCSV")->isEnabled());

    QVERIFY(feed(slow + QStringLiteral("/table.csv"), table));
    QTRY_COMPARE(done.count(), 2);
    QVERIFY(!body.isBusy());
    QVERIFY(!progress->isVisible());
    QVERIFY(button(body, "LoadCSV")->isEnabled());
    QVERIFY(button(body, "MakeAliases")->isEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(body.conversion().lines(), quickBody.conversion().lines());
    QStringList shown = timesMasked(shownLines(displayOf(body)));
    shown.replaceInStrings(absolute(slow), absolute(quick));
    QCOMPARE(shown, timesMasked(shownLines(displayOf(quickBody))));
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
    QVERIFY(!body.close());
    QVERIFY(body.isVisible());
    QVERIFY(!body.close());
    QCOMPARE(shownLines(displayOf(body)), QStringList{ "#6e6e6e|<stamp>Closing when the current work is done." });
    QVERIFY(feed(fifo, "A,n,m\n"));
    QTRY_VERIFY(!body.isVisible());
    QVERIFY(shownLines(displayOf(body)).last().contains(QLatin1String("|Loaded ")));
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
    QTest::newRow("two files") << QList<QUrl>{ QUrl::fromLocalFile(path), QUrl::fromLocalFile(path) } << false;
    QTest::newRow("not a local file") << QList<QUrl>{ QUrl(QStringLiteral("https://example.org/t.csv")) } << false;
}

// Dropped anywhere on the window, the pane included.
void TestWindow::droppedFileLoads()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, loads);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("dropped.csv")), "A,dropped,ann\n"));
    Body body;
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    QWidget *target = displayOf(body)->viewport();
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), loads);

    QSignalSpy done(&body, &Body::done);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCOMPARE(done.wait(loads ? 10000 : 200), loads);
    QCOMPARE(body.conversion().lines(), loads ? QStringList{ "dropped:\tann" } : QStringList());
}

void TestWindow::shortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("tooltipOf");

    QTest::newRow("Ctrl+O loads") << QKeySequence(QStringLiteral("Ctrl+O")) << "load" << "LoadCSV";
    QTest::newRow("Ctrl+S makes aliases") << QKeySequence(QStringLiteral("Ctrl+S")) << "write" << "MakeAliases";
    QTest::newRow("F5 reloads") << QKeySequence(QStringLiteral("F5")) << "reload" << "LoadCSV";
    QTest::newRow("Ctrl+Q quits") << QKeySequence(QStringLiteral("Ctrl+Q")) << "quit" << "";
}

void TestWindow::shortcuts()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, action);
    QFETCH(QString, tooltipOf);
    InDirectory in(dir.path());
    QVERIFY(writeFile(QStringLiteral("keys.csv"), "A,n,m\n"));
    QFile::remove(QStringLiteral("aliases"));
    Body body;
    body.show();
    QApplication::setActiveWindow(&body);
    QVERIFY(QTest::qWaitForWindowActive(&body));
    QVERIFY(load(body, QStringLiteral("keys.csv")));
    if (!tooltipOf.isEmpty()) {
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
        QCOMPARE(shownLines(displayOf(body)).filter(QStringLiteral("|Loaded ")).size(), 2);
    } else {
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
        // As large as that, or as the screen.
        const QSize wanted = body.sizeHint();
        QCOMPARE(body.size(), wanted.boundedTo(body.screen()->availableSize()));
        body.resize(wanted);
        QTRY_COMPARE(body.size(), wanted);
        const QPlainTextEdit *display = displayOf(body);
        const QFontMetrics metrics(display->font());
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
    QCOMPARE(again.geometry(), QRect(60, 70, 640, 480));
}

// The window reads tables as --encoding and --separator say.
void TestWindow::readsWithCommandLineSettings()
{
    const QString path = dir.filePath(QStringLiteral("semicolons.csv"));
    QVERIFY(writeFile(path, "A;caf\xe9;m\xfcller@example.org\n"));
    Body body;
    body.setReading(TextEncoding::named("windows-1252"), QLatin1Char(';'));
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
    QVERIFY(writeFile(QStringLiteral("aliases"), "sales: ann\ngone: bob\n"));
    QVERIFY(writeFile(QStringLiteral("changes.csv"), "A,sales,ann,carl\nA,new,dora\n"));
    Body body;
    body.findChild<QCheckBox *>(QStringLiteral("Verbose"))->setChecked(verbose);
    QVERIFY(load(body, QStringLiteral("changes.csv")));
    QVERIFY(write(body));

    QStringList shown;
    for (const QString &line : shownLines(displayOf(body), false))
        shown.append(line.section(QLatin1Char('|'), 1));
    const int summary = shown.indexOf(QStringLiteral("+1 added, -1 removed, ~1 changed"));
    QVERIFY2(summary > 0, qPrintable(shown.join(QLatin1Char('\n'))));
    QStringList details;
    if (verbose)
        details << "+ new: dora" << "- gone: bob" << "~ sales: ann -> ann, carl";
    QCOMPARE(shown.mid(summary + 1, details.size()), details);
    QCOMPARE(shown.at(summary + 1 + details.size()), QStringLiteral("** Finished"));
}

void TestWindow::logSignalReachesThePane()
{
    Body body;
    QSignalSpy finishing(&body, &Body::finishing);
    emit body.log(QStringLiteral("through the signal"), Qt::red);
    emit body.log(QStringLiteral("black by default"));
    QCOMPARE(shownLines(displayOf(body)),
             QStringList({ "#ff0000|<stamp>through the signal", "#000000|<stamp>black by default" }));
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
    QCOMPARE(log->height(), logHeight + 300);

    const QWidget *load = button(body, "LoadCSV");
    const QWidget *make = button(body, "MakeAliases");
    QVERIFY(load->geometry().right() < make->geometry().left());
    QVERIFY(make->geometry().right() >= bar->width() - 1);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
