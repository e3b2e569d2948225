#include "body/body.h"
#include "logarea/logarea.h"
#include "testsupport.h"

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
    QCOMPARE(body.size(), QSize(400, 300));
    QCOMPARE(body.windowTitle(), QStringLiteral("Quillet"));
    QCOMPARE(body.findChild<QPushButton *>(QStringLiteral("LoadCSV"))->text(), QStringLiteral("Load CSV"));
    QCOMPARE(body.findChild<QPushButton *>(QStringLiteral("MakeAliases"))->text(), QStringLiteral("Make Aliases"));

    const QFrame *bar = body.findChild<QFrame *>(QStringLiteral("frame"));
    QCOMPARE(bar->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(bar->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    for (const char *name : { "frame", "frame_2", "Log" }) {
        const QFrame *frame = body.findChild<QFrame *>(QLatin1String(name));
        QCOMPARE(frame->frameShape(), QFrame::NoFrame);
        QCOMPARE(frame->frameShadow(), QFrame::Raised);
    }

    QGridLayout *buttons = body.findChild<QGridLayout *>(QStringLiteral("gridLayout_2"));
    QCOMPARE(buttons->contentsMargins(), QMargins(0, 0, 0, 0));
    QSpacerItem *spacer = buttons->itemAtPosition(0, 0)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(40, 20));
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(body.findChild<QGridLayout *>(QStringLiteral("gridLayout_3"))->contentsMargins(), QMargins(0, 0, 0, 0));

    const QScrollArea *scrollArea = body.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QCOMPARE(scrollArea->frameShape(), QFrame::NoFrame);
    QVERIFY(scrollArea->widgetResizable());
    QCOMPARE(scrollArea->widget()->objectName(), QStringLiteral("scrollAreaWidgetContents"));
    QGridLayout *logLayout = body.findChild<QGridLayout *>(QStringLiteral("gridLayout_4"));
    QCOMPARE(logLayout->spacing(), 0);
    QCOMPARE(logLayout->contentsMargins(), QMargins(0, 0, 0, 0));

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
    QCOMPARE(body.lines(), QStringList{ QStringLiteral("staff:\tann, bob") });
    const QTextEdit *display = body.findChild<QTextEdit *>(QStringLiteral("LogDisp"));
    QCOMPARE(shownBlocks(display->document()), QStringList({ "#000000|<stamp>staff:\tann, bob", "-|" }));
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
    QVERIFY(body.rows().isEmpty());
    QCOMPARE(body.findChild<QTextEdit *>(QStringLiteral("LogDisp"))->toPlainText(), QString());
}

void TestWindow::makeAliasesButtonWrites()
{
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QFile::remove(QStringLiteral("aliases"));
    {
        Body body;
        QTest::mouseClick(body.findChild<QPushButton *>(QStringLiteral("MakeAliases")), Qt::LeftButton);
    }
    const QByteArray written = readFile(QStringLiteral("aliases"));
    QVERIFY(QDir::setCurrent(before));
    QVERIFY2(written.startsWith("#\n#aliases made by quillet\n"), written.constData());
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
