#include "window/logarea.h"
#include "windowsupport.h"

#include <QtTest>

class TestLogArea : public QObject
{
    Q_OBJECT

private slots:
    void widgetTree_data();
    void widgetTree();
    void formSettings();
    void slotEntries();
    void stampAndColour_data();
    void stampAndColour();
    void blockLimit();
    void insertsAtUserCursor();
    void verbose();
    void logFileName();
    void logFile();
    void unusableLogFile_data();
    void unusableLogFile();
    void logAllEndsAsLogEach_data();
    void logAllEndsAsLogEach();

private:
    QTemporaryDir dir;
};

static QTextEdit *displayOf(LogArea &area)
{
    return area.findChild<QTextEdit *>(QStringLiteral("LogDisp"));
}

static QStringList fileLines(const QString &path)
{
    QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
    lines.replaceInStrings(QRegularExpression(QLatin1Char('^') + stampPattern), QStringLiteral("<stamp>"));
    return lines;
}

void TestLogArea::widgetTree_data()
{
    addWidgetPlaceColumns();

    QTest::newRow("display") << "LogDisp" << "QTextEdit" << "LogArea" << "gridLayout" << 0 << 0;
    QTest::newRow("bottom frame") << "frame" << "QFrame" << "LogArea" << "gridLayout" << 1 << 0;
    QTest::newRow("write to") << "IsWriteTo" << "QCheckBox" << "frame" << "gridLayout_2" << 0 << 0;
    QTest::newRow("file name") << "LogFileName" << "QLineEdit" << "frame" << "gridLayout_2" << 0 << 1;
    QTest::newRow("verbose") << "Verbose" << "QCheckBox" << "frame" << "gridLayout_2" << 0 << 2;
}

void TestLogArea::widgetTree()
{
    LogArea area(nullptr, 2000);
    verifyWidgetPlace(area);
    if (QTest::currentTestFailed())
        return;
    QFETCH(QString, layoutName);
    QCOMPARE(area.findChild<QGridLayout *>(layoutName)->contentsMargins(), QMargins(0, 0, 0, 0));
}

void TestLogArea::formSettings()
{
    LogArea area(nullptr, 2000);
    QCOMPARE(area.objectName(), QStringLiteral("LogArea"));
    QCOMPARE(area.size(), QSize(578, 454));
    QCOMPARE(area.windowTitle(), QStringLiteral("Log Area"));

    const QFrame *frame = area.findChild<QFrame *>(QStringLiteral("frame"));
    QCOMPARE(frame->frameShape(), QFrame::NoFrame);
    QCOMPARE(frame->frameShadow(), QFrame::Raised);
    const QCheckBox *writeTo = area.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"));
    const QCheckBox *verbose = area.findChild<QCheckBox *>(QStringLiteral("Verbose"));
    QCOMPARE(writeTo->text(), QStringLiteral("Write To"));
    QCOMPARE(verbose->text(), QStringLiteral("Verbose"));
    QVERIFY(!writeTo->isChecked());
    QVERIFY(!verbose->isChecked());
    QVERIFY(!displayOf(area)->isReadOnly());
    QCOMPARE(displayOf(area)->document()->maximumBlockCount(), 2000);

    QWidget parent;
    parent.setObjectName(QStringLiteral("parent"));
    LogArea named(&parent, 10);
    named.setObjectName(QStringLiteral("Log"));
    QCOMPARE(named.parentWidget(), &parent);
    QCOMPARE(parent.findChild<LogArea *>(QStringLiteral("Log")), &named);
}

void TestLogArea::slotEntries()
{
    const QMetaObject *meta = &LogArea::staticMetaObject;
    QCOMPARE(meta->className(), "LogArea");
    QCOMPARE(meta->superClass(), &QFrame::staticMetaObject);
    QCOMPARE(meta->propertyCount(), meta->propertyOffset());

    QStringList own;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Public);
        own.append(QString::fromLatin1(method.methodSignature() + ' ' + method.parameterNames().join(',')));
    }
    QCOMPARE(own, QStringList({ "log(QString,QColor) msg,c", "log(QString) msg",
                                "vlog(QString,QColor) msg,c", "vlog(QString) msg" }));

    LogArea area(nullptr, 2000);
    QVERIFY(QMetaObject::invokeMethod(&area, "log", Q_ARG(QString, QStringLiteral("one"))));
    QCOMPARE(shownBlocks(displayOf(area)->document()).first(), QStringLiteral("#000000|<stamp>one"));
}

void TestLogArea::stampAndColour_data()
{
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QStringList>("blocks");

    QTest::newRow("black") << "abc" << QColor(Qt::black) << QStringList{ "#000000|<stamp>abc", "-|" };
    QTest::newRow("red") << "é" << QColor(Qt::red) << QStringList{ "#ff0000|<stamp>é", "-|" };
    QTest::newRow("empty message") << "" << QColor(Qt::black) << QStringList{ "#000000|<stamp>", "-|" };
    QTest::newRow("inner line break") << "a\nb" << QColor(Qt::red)
                                      << QStringList{ "#ff0000|<stamp>a", "#ff0000|b", "-|" };
}

void TestLogArea::stampAndColour()
{
    QFETCH(QString, msg);
    QFETCH(QColor, colour);
    LogArea area(nullptr, 2000);
    const QDateTime before = QDateTime::currentDateTime();
    area.log(msg, colour);
    const QDateTime after = QDateTime::currentDateTime();
    QTEST(shownBlocks(displayOf(area)->document()), "blocks");

    const QString stamp = displayOf(area)->document()->firstBlock().text().left(23);
    const QDateTime stamped = QDateTime::fromString(stamp, QStringLiteral("yy/MM/dd hh:mm:ss.zzz: ")).addYears(100);
    QVERIFY2(stamped >= before.addMSecs(-1) && stamped <= after, qPrintable(stamp));
}

void TestLogArea::blockLimit()
{
    LogArea area(nullptr, 5);
    for (int i = 1; i <= 4; ++i)
        area.log(QString::number(i));
    QCOMPARE(displayOf(area)->document()->blockCount(), 5);
    QVERIFY(displayOf(area)->toPlainText().contains(QLatin1String(": 1\n")));
    area.log(QStringLiteral("5"));
    QCOMPARE(displayOf(area)->document()->blockCount(), 5);
    QCOMPARE(shownBlocks(displayOf(area)->document()),
             QStringList({ "#000000|<stamp>2", "#000000|<stamp>3", "#000000|<stamp>4",
                           "#000000|<stamp>5", "-|" }));
}

void TestLogArea::insertsAtUserCursor()
{
    LogArea area(nullptr, 2000);
    area.log(QStringLiteral("first"));
    displayOf(area)->moveCursor(QTextCursor::Start);
    area.log(QStringLiteral("second"));
    area.log(QStringLiteral("third"));
    QCOMPARE(shownBlocks(displayOf(area)->document()),
             QStringList({ "#000000|<stamp>second", "#000000|<stamp>first", "#000000|<stamp>third", "-|" }));
}

void TestLogArea::verbose()
{
    LogArea area(nullptr, 2000);
    QCheckBox *writeTo = area.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"));
    const QString path = dir.filePath(QStringLiteral("verbose.dat"));
    area.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->setText(path);
    writeTo->setChecked(true);

    area.vlog(QStringLiteral("hidden"), Qt::red);
    QCOMPARE(displayOf(area)->toPlainText(), QString());
    QVERIFY(!QFile::exists(path));

    area.findChild<QCheckBox *>(QStringLiteral("Verbose"))->setChecked(true);
    area.vlog(QStringLiteral("shown"), Qt::red);
    QCOMPARE(shownBlocks(displayOf(area)->document()), QStringList({ "#ff0000|<stamp>shown", "-|" }));
    QCOMPARE(fileLines(path), QStringList({ "<stamp>shown", "" }));
}

void TestLogArea::logFileName()
{
    LogArea area(nullptr, 2000);
    const QString name = area.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->text();
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(QDir::currentPath())
                                     + QStringLiteral("/log-\\d{6}-\\d{6}\\.dat$"));
    QVERIFY2(pattern.match(name).hasMatch(), qPrintable(name));
    QVERIFY(!QFile::exists(name));
}

void TestLogArea::logFile()
{
    LogArea area(nullptr, 3);
    QCheckBox *writeTo = area.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"));
    QLineEdit *fileName = area.findChild<QLineEdit *>(QStringLiteral("LogFileName"));
    const QString first = dir.filePath(QStringLiteral("first.dat"));
    const QString second = dir.filePath(QStringLiteral("second.dat"));
    fileName->setText(first);

    area.log(QStringLiteral("before"));
    QVERIFY(!QFile::exists(first));
    writeTo->setChecked(true);
    area.log(QStringLiteral("one"));
    area.log(QStringLiteral("two\nlines"), Qt::red);
    writeTo->setChecked(false);
    area.log(QStringLiteral("unticked"));
    writeTo->setChecked(true);
    area.log(QStringLiteral("three"));
    fileName->setText(second);
    area.log(QStringLiteral("four"));

    // The file keeps every line, though the display keeps only the last ones.
    QCOMPARE(fileLines(first), QStringList({ "<stamp>one", "<stamp>two", "lines", "<stamp>three", "" }));
    QCOMPARE(fileLines(second), QStringList({ "<stamp>four", "" }));
    QCOMPARE(displayOf(area)->document()->blockCount(), 3);
}

void TestLogArea::unusableLogFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("empty") << QString();
    QTest::newRow("a directory") << dir.path();
    QTest::newRow("missing directory") << dir.filePath(QStringLiteral("no/such/dir/log.dat"));
}

void TestLogArea::unusableLogFile()
{
    QFETCH(QString, fileName);
    LogArea area(nullptr, 2000);
    area.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->setText(fileName);
    area.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"))->setChecked(true);
    area.log(QStringLiteral("still shown"));
    area.logAll({ QStringLiteral("batch") }, [](int) { return QColor(Qt::black); });
    QCOMPARE(shownBlocks(displayOf(area)->document()),
             QStringList({ "#000000|<stamp>still shown", "#000000|<stamp>batch", "-|" }));
}

void TestLogArea::logAllEndsAsLogEach_data()
{
    QTest::addColumn<int>("earlier");     // messages logged before the batch
    QTest::addColumn<int>("batch");       // messages in the batch
    QTest::addColumn<int>("limit");       // the display's block limit
    QTest::addColumn<int>("breakEvery");  // every n-th message holds line breaks (0: none)
    QTest::addColumn<bool>("cursorAtStart");

    QTest::newRow("small batch, room left") << 3 << 5 << 20 << 0 << false;
    QTest::newRow("fills the display exactly") << 0 << 19 << 20 << 0 << false;
    QTest::newRow("one more than fits") << 0 << 20 << 20 << 0 << false;
    QTest::newRow("pushes out earlier lines") << 15 << 10 << 20 << 0 << false;
    QTest::newRow("many times the limit") << 7 << 500 << 20 << 0 << false;
    QTest::newRow("line breaks cut a message") << 4 << 40 << 20 << 3 << false;
    QTest::newRow("no limit") << 5 << 50 << 0 << 4 << false;
    QTest::newRow("user cursor, small batch") << 6 << 4 << 20 << 0 << true;
    QTest::newRow("user cursor, large batch") << 6 << 60 << 20 << 0 << true;
    QTest::newRow("user cursor, line breaks cut a message") << 6 << 60 << 20 << 3 << true;
    QTest::newRow("empty batch") << 5 << 0 << 20 << 0 << false;
}

void TestLogArea::logAllEndsAsLogEach()
{
    QFETCH(int, earlier);
    QFETCH(int, batch);
    QFETCH(int, limit);
    QFETCH(int, breakEvery);
    QFETCH(bool, cursorAtStart);

    QStringList msgs;
    for (int i = 0; i < batch; ++i) {
        QString msg = QStringLiteral("line %1%2").arg(i).arg(i % 5 == 0 ? QStringLiteral(" ü") : QString());
        if (breakEvery && i % breakEvery == 0)
            msg += QStringLiteral("\nmore\nand more");
        msgs.append(msg);
    }
    const auto colourOf = [&msgs](int i) {
        return msgs.at(i).contains(QChar(0xfc)) ? QColor(Qt::red) : QColor(Qt::black);
    };

    LogArea each(nullptr, limit);
    LogArea all(nullptr, limit);
    const QString eachFile = dir.filePath(QStringLiteral("each-%1.dat").arg(QTest::currentDataTag()));
    const QString allFile = dir.filePath(QStringLiteral("all-%1.dat").arg(QTest::currentDataTag()));
    for (LogArea *area : { &each, &all }) {
        area->findChild<QLineEdit *>(QStringLiteral("LogFileName"))->setText(area == &each ? eachFile : allFile);
        area->findChild<QCheckBox *>(QStringLiteral("IsWriteTo"))->setChecked(true);
        for (int i = 0; i < earlier; ++i)
            area->log(QStringLiteral("earlier %1").arg(i), i % 2 ? Qt::red : Qt::black);
        if (cursorAtStart)
            displayOf(*area)->moveCursor(QTextCursor::Start);
    }

    for (int i = 0; i < msgs.size(); ++i)
        each.log(msgs.at(i), colourOf(i));
    all.logAll(msgs, colourOf);

    QCOMPARE(shownBlocks(displayOf(all)->document()), shownBlocks(displayOf(each)->document()));
    QCOMPARE(displayOf(all)->document()->maximumBlockCount(), limit);
    QCOMPARE(displayOf(all)->textCursor().position(), displayOf(each)->textCursor().position());
    QCOMPARE(fileLines(allFile), fileLines(eachFile));
}

QTEST_MAIN(TestLogArea)
#include "tst_logarea.moc"
