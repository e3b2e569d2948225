#include "window/body.h"
#include "window/logarea.h"
#include "windowsupport.h"

#include <QtTest>

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void widgetTree_data();
    void widgetTree();
    void formSettings();
    void dialogSettings();
    void loadButtonShowsOneDialog();
    void choosingAFileLoadsIt();
    void cancellingLoadsNothing();
    void makeAliasesButtonWrites();
    void colours_data();
    void colours();
    void logSignalReachesThePane();
    void busyCursorWhileWorking();
    void growingWindow();

private:
    QTemporaryDir dir;
};

static QFileDialog *dialogOf()
{
    QFileDialog *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto dialog = qobject_cast<QFileDialog *>(widget)) {
            if (found)
                return nullptr;
            found = dialog;
        }
    }
    return found;
}

void TestWindow::widgetTree_data()
{
    addWidgetPlaceColumns();

    QTest::newRow("button bar") << "frame" << "QFrame" << "Body" << "gridLayout" << 0 << 0;
    QTest::newRow("load") << "LoadCSV" << "QPushButton" << "frame" << "gridLayout_2" << 0 << 1;
    QTest::newRow("make") << "MakeAliases" << "QPushButton" << "frame" << "gridLayout_2" << 0 << 2;
    QTest::newRow("log frame") << "frame_2" << "QFrame" << "Body" << "gridLayout" << 1 << 0;
    QTest::newRow("scroll area") << "scrollArea" << "QScrollArea" << "frame_2" << "gridLayout_3" << 0 << 0;
    QTest::newRow("log") << "Log" << "LogArea" << "scrollAreaWidgetContents" << "gridLayout_4" << 0 << 0;
}

void TestWindow::widgetTree()
{
    Body body;
    verifyWidgetPlace(body);
}

void TestWindow::formSettings()
{
    Body body;
    QCOMPARE(body.objectName(), QStringLiteral("Body"));
    QCOMPARE(body.windowTitle(), QStringLiteral("Quillet"));
    QCOMPARE(body.findChild<QPushButton *>(QStringLiteral("LoadCSV"))->text(), QStringLiteral("Load CSV"));
    QCOMPARE(body.findChild<QPushButton *>(QStringLiteral("MakeAliases"))->text(), QStringLiteral("Make Aliases"));

    const LogArea *log = body.findChild<LogArea *>();
    QCOMPARE(log->objectName(), QStringLiteral("Log"));
    QCOMPARE(log->maxLines(), 2000);
}

void TestWindow::dialogSettings()
{
    Body body;
    QFileDialog *dialog = dialogOf();
    QVERIFY(dialog);
    QVERIFY(!dialog->parent());
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->nameFilters(), QStringList({ "CSV File (*.csv)", "Any (*, *.*)" }));
    QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("CSV File (*.csv)"));
    QVERIFY(!dialog->isVisible());
}

void TestWindow::loadButtonShowsOneDialog()
{
    Body body;
    body.show();
    QPushButton *load = body.findChild<QPushButton *>(QStringLiteral("LoadCSV"));
    QTest::mouseClick(load, Qt::LeftButton);
    QFileDialog *dialog = dialogOf();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QTest::mouseClick(load, Qt::LeftButton);
    QCOMPARE(dialogOf(), dialog);
    dialog->reject();
}

void TestWindow::choosingAFileLoadsIt()
{
    const QString path = dir.filePath(QStringLiteral("chosen.csv"));
    QVERIFY(writeFile(path, "R,team,ann,bob\nA,staff,team\n"));
    Body body;
    body.show();
    QTest::mouseClick(body.findChild<QPushButton *>(QStringLiteral("LoadCSV")), Qt::LeftButton);
    QFileDialog *dialog = dialogOf();
    QSignalSpy selected(dialog, &QFileDialog::fileSelected);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(dir.path());
    dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept(); // what "Open" does

    QCOMPARE(selected.count(), 1);
    QCOMPARE(body.conversion().lines(), QStringList{ QStringLiteral("staff:\tann, bob") });
    const QTextEdit *display = body.findChild<QTextEdit *>(QStringLiteral("LogDisp"));
    QCOMPARE(shownBlocks(display->document()),
             QStringList({ "#000000|<stamp>staff:\tann, bob",
                           "#000000|<stamp>Loaded " + path + ": 1 alias, 0 comments, 1 rule, 0 warnings.", "-|" }));
}

void TestWindow::cancellingLoadsNothing()
{
    Body body;
    body.show();
    QTest::mouseClick(body.findChild<QPushButton *>(QStringLiteral("LoadCSV")), Qt::LeftButton);
    QFileDialog *dialog = dialogOf();
    QSignalSpy selected(dialog, &QFileDialog::fileSelected);
    dialog->reject();
    QCOMPARE(selected.count(), 0);
    QVERIFY(body.conversion().rows().isEmpty());
    QCOMPARE(body.findChild<QTextEdit *>(QStringLiteral("LogDisp"))->toPlainText(), QString());
}

// "Make Aliases" stays off until a load gives something to write, and a
// failed load turns it off again.
void TestWindow::makeAliasesButtonWrites()
{
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(writeFile(QStringLiteral("aliases"), "postmaster:\troot\n"));
    QVERIFY(writeFile(QStringLiteral("table.csv"), "A,n,m\n"));
    QVERIFY(writeFile(QStringLiteral("semicolons.csv"), "A;n;m\n"));
    QByteArray written;
    {
        Body body;
        body.show();
        QPushButton *make = body.findChild<QPushButton *>(QStringLiteral("MakeAliases"));
        QVERIFY(!make->isEnabled());
        body.csvFileSelected(QStringLiteral("semicolons.csv"));
        QVERIFY(!make->isEnabled());
        body.csvFileSelected(QStringLiteral("table.csv"));
        QVERIFY(make->isEnabled());
        QTest::mouseClick(make, Qt::LeftButton);
        written = readFile(QStringLiteral("aliases"));
        body.csvFileSelected(QStringLiteral("missing.csv"));
        QVERIFY(!make->isEnabled());
    }
    QVERIFY(QDir::setCurrent(before));
    QVERIFY2(written.startsWith("#\n#aliases made by quillet\n") && written.endsWith("#\nn:\tm\n"),
             written.constData());
}

// Red marks what needs a look: a warning, or a line that is not plain ASCII.
void TestWindow::colours_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("colour");

    QTest::newRow("ASCII") << QByteArray("A,n,ann@example.org\n") << "#000000";
    QTest::newRow("punctuation and space") << QByteArray("A,n,|/usr/bin/prog -x a\n") << "#000000";
    QTest::newRow("accent") << QByteArray("A,n,j\xc3\xbcrgen@example.org\n") << "#ff0000";
    QTest::newRow("Latin-1 top") << QByteArray("A,n,\xc3\xbf\n") << "#ff0000";
    QTest::newRow("beyond Latin-1") << QByteArray("A,n,\xe2\x82\xac\n") << "#ff0000";
    QTest::newRow("beyond the BMP") << QByteArray("A,n,\xf0\x9f\x98\x80\n") << "#ff0000";
    QTest::newRow("warning") << QByteArray("A\n") << "#ff0000";
}

void TestWindow::colours()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, colour);
    const QString path = dir.filePath(QStringLiteral("colours.csv"));
    QVERIFY(writeFile(path, csv));
    Body body;
    body.csvFileSelected(path);
    const QStringList shown = shownBlocks(body.findChild<QTextEdit *>(QStringLiteral("LogDisp"))->document());
    QCOMPARE(shown.size(), 3); // the line or warning, the summary, the empty end
    QVERIFY2(shown.first().startsWith(colour + QStringLiteral("|<stamp>")), qPrintable(shown.first()));
}

void TestWindow::logSignalReachesThePane()
{
    Body body;
    QSignalSpy finishing(&body, &Body::finishing);
    emit body.log(QStringLiteral("through the signal"), Qt::red);
    emit body.log(QStringLiteral("black by default"));
    const QTextEdit *display = body.findChild<QTextEdit *>(QStringLiteral("LogDisp"));
    QCOMPARE(shownBlocks(display->document()),
             QStringList({ "#ff0000|<stamp>through the signal", "#000000|<stamp>black by default", "-|" }));
    QCOMPARE(finishing.count(), 0);
}

void TestWindow::busyCursorWhileWorking()
{
    const QString path = dir.filePath(QStringLiteral("busy.csv"));
    QVERIFY(writeFile(path, "A,n,m\n"));
    Body body;
    QTextEdit *display = body.findChild<QTextEdit *>(QStringLiteral("LogDisp"));
    QList<int> shapes;
    connect(display, &QTextEdit::textChanged, [&shapes] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        shapes.append(cursor ? cursor->shape() : -1);
    });

    body.csvFileSelected(path);
    QVERIFY(!shapes.isEmpty());
    QVERIFY(!shapes.contains(-1));
    QVERIFY(!QGuiApplication::overrideCursor());

    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    shapes.clear();
    body.makeAliases();
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(shapes.count(-1), 0);
    QCOMPARE(shapes.count(Qt::WaitCursor), shapes.size());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestWindow::growingWindow()
{
    Body body;
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    const QWidget *bar = body.findChild<QWidget *>(QStringLiteral("frame"));
    const QWidget *logFrame = body.findChild<QWidget *>(QStringLiteral("frame_2"));
    const int barHeight = bar->height();
    const int logHeight = logFrame->height();

    body.resize(800, 600);
    QTRY_COMPARE(body.size(), QSize(800, 600));
    QCOMPARE(bar->height(), barHeight);
    QCOMPARE(logFrame->height(), logHeight + 300);

    const QWidget *load = body.findChild<QWidget *>(QStringLiteral("LoadCSV"));
    const QWidget *make = body.findChild<QWidget *>(QStringLiteral("MakeAliases"));
    QVERIFY(load->geometry().right() < make->geometry().left());
    QVERIFY(make->geometry().right() >= bar->width() - 1);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
