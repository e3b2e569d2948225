/*
 * Drives a LogArea through log, vlog and logAll and through its child widgets, found by object
 * name, then reads back what reached the display and the log file. Display lines are compared as
 * "#rrggbb|<stamp>text" and file lines with "<stamp>" for their times, so the expected lists hold
 * no real time. The log files lie in one temporary directory shared by the tests, so each test or
 * data row that writes uses a file name of its own. The scrolling tests show the window and wait
 * for it first, since scroll ranges depend on its real size. The last test logs the same messages
 * singly and as a batch and compares both results.
 */
#include "window/logarea.h"
#include "window/logstyle.h"
#include "windowsupport.h"

#include <QScrollBar>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Qt Test runs the private slots in the order declared; a slot whose name ends in _data fills the
// table first, and its namesake then runs once per row.
class TestLogArea : public QObject
{
    Q_OBJECT

private slots:
    void slotEntries();
    void stampAndColour_data();
    void stampAndColour();
    void oneStampPerBatch();
    void blockLimit();
    void appendsAtTheEnd_data();
    void appendsAtTheEnd();
    void oneLineOnScreenPerLine();
    void followsTheEndUnlessScrolledUp();
    void followsTheEndAfterResize();
    void messagesWrapOutputLinesDoNot();
    void verbose();
    void logFileName();
    void logFile();
    void unusableLogFile_data();
    void unusableLogFile();
    void logAllEndsAsLogEach_data();
    void logAllEndsAsLogEach();

private:
    // Deleted with its contents when the test object goes. Ticking "Write To" anew goes on
    // appending to the file, so a name used by two tests could mix their lines.
    QTemporaryDir dir;
};

// Splitting comes before the replacement, so "^" matches at the start of each line, and the later
// lines of a message, which have no stamp, stay as they are. A file that ends in a line break
// yields a last empty item, which is why the expected lists end in "".
static QStringList fileLines(const QString &path)
{
    QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
    lines.replaceInStrings(QRegularExpression(QLatin1Char('^') + fileStampPattern), QStringLiteral("<stamp>"));
    return lines;
}

// Format callback for logAll that ignores the message's index, for batches in which colour plays
// no part.
static QTextCharFormat black(int)
{
    QTextCharFormat format;
    format.setForeground(Qt::black);
    return format;
}

// Pins the meta-object: the slots callable by name, their order and parameter names, and that
// LogArea adds no property, signal or other invokable method of its own.
void TestLogArea::slotEntries()
{
    const QMetaObject *meta = &LogArea::staticMetaObject;
    QCOMPARE(meta->className(), "LogArea");
    QCOMPARE(meta->superClass(), &QFrame::staticMetaObject);
    QCOMPARE(meta->propertyCount(), meta->propertyOffset());

    QStringList own;
    // Starting at methodOffset() leaves out what QFrame and its bases declare.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Public);
        own.append(QString::fromLatin1(method.methodSignature() + ' ' + method.parameterNames().join(',')));
    }
    // A slot with a default argument has two entries, the full one and one without that argument,
    // so two functions give four signatures.
    QCOMPARE(own, QStringList({ "log(QString,QColor) msg,c", "log(QString) msg",
                                "vlog(QString,QColor) msg,c", "vlog(QString) msg" }));

    LogArea area(nullptr, 2000);
    // Looked up by name at run time, with one argument: this reaches the short entry, and the
    // default colour must come out black.
    QVERIFY(QMetaObject::invokeMethod(&area, "log", Q_ARG(QString, QStringLiteral("one"))));
    QCOMPARE(shownLines(displayOf(area)), QStringList{ "#000000|<stamp>one" });
}

void TestLogArea::stampAndColour_data()
{
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("fileLines");

    QTest::newRow("black") << "abc" << QColor(Qt::black) << QStringList{ "#000000|<stamp>abc" }
                           << QStringList{ "<stamp>abc", "" };
    QTest::newRow("red") << "é" << QColor(Qt::red) << QStringList{ "#ff0000|<stamp>é" }
                         << QStringList{ "<stamp>é", "" };
    // With no text after the stamp there is nothing to carry a colour, hence the "-"; the message
    // still takes a line in both places.
    QTest::newRow("empty message") << "" << QColor(Qt::black) << QStringList{ "-|<stamp>" }
                                   << QStringList{ "<stamp>", "" };
    // Both pieces keep the colour, but only the first has a stamp, in the display as in the file.
    QTest::newRow("inner line break") << "a\nb" << QColor(Qt::red) << QStringList{ "#ff0000|<stamp>a", "#ff0000|b" }
                                      << QStringList{ "<stamp>a", "b", "" };
}

// The display shows the time; the log file, which outlives the day, the
// date and time to the millisecond.
void TestLogArea::stampAndColour()
{
    QFETCH(QString, msg);
    QFETCH(QColor, colour);
    LogArea area(nullptr, 2000);
    const QString path = dir.filePath(QStringLiteral("stamp-%1.dat").arg(QTest::currentDataTag()));
    area.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->setText(path);
    area.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"))->setChecked(true);
    // The two times taken around log() bracket the stamp, so the checks below need no fixed clock.
    const QDateTime before = QDateTime::currentDateTime();
    area.log(msg, colour);
    const QDateTime after = QDateTime::currentDateTime();
    QTEST(shownLines(displayOf(area)), "lines");
    QTEST(fileLines(path), "fileLines");

    // "yy/MM/dd hh:mm:ss.zzz" is 21 characters long.
    const QString stamp = QString::fromUtf8(readFile(path).left(21));
    // Qt reads a two-digit year as 19yy, so "25" becomes 1925 and the added century makes it 2025.
    const QDateTime stamped = QDateTime::fromString(stamp, QStringLiteral("yy/MM/dd hh:mm:ss.zzz")).addYears(100);
    QVERIFY2(stamped >= before.addMSecs(-1) && stamped <= after, qPrintable(stamp));
    const QString shownStamp = displayOf(area)->document()->firstBlock().text().left(8);
    const QTime shown = QTime::fromString(shownStamp, QStringLiteral("hh:mm:ss"));
    // The display's stamp has no milliseconds: with before at 10:15:30.740 it may rightly show
    // 10:15:30, so the lower bound is cut to the full second.
    const QTime first = before.time().addMSecs(-before.time().msec());
    // A time without a date can't be ordered across midnight, so the check is passed over if the
    // date changed during log().
    QVERIFY2(before.date() != after.date() || (shown >= first && shown <= after.time()), qPrintable(shownStamp));
}

// In the display a batch has one stamp, on its first line; each log() or logAll() call starts a
// new one, however soon it follows.
void TestLogArea::oneStampPerBatch()
{
    LogArea area(nullptr, 2000);
    area.logAll({ "one", "two\nlines", "three" }, black);
    area.log(QStringLiteral("alone"));
    area.logAll({ "four", "five" }, black);
    QCOMPARE(shownLines(displayOf(area)),
             QStringList({ "#000000|<stamp>one", "#000000|two", "#000000|lines", "#000000|three",
                           "#000000|<stamp>alone", "#000000|<stamp>four", "#000000|five" }));
    // Reads the raw block, since the lines compared above come without their indentation: blanks
    // as wide as the stamp keep the texts aligned.
    const QString indented = displayOf(area)->document()->findBlockByNumber(1).text();
    QCOMPARE(indented, QString(displayStampWidth, QLatin1Char(' ')) + QStringLiteral("two"));
}

void TestLogArea::blockLimit()
{
    LogArea area(nullptr, 5);
    for (int i = 1; i <= 5; ++i)
        area.log(QString::number(i));
    // Five messages fill the limit of five exactly, so no empty block may be left over at the end;
    // it would cost a line of history.
    QCOMPARE(displayOf(area)->document()->blockCount(), 5);
    area.log(QStringLiteral("6"));
    QCOMPARE(shownLines(displayOf(area)),
             QStringList({ "#000000|<stamp>2", "#000000|<stamp>3", "#000000|<stamp>4", "#000000|<stamp>5",
                           "#000000|<stamp>6" }));
}

// A click or a selection in the display never splices a message into the
// lines before; the user's selection stays.
void TestLogArea::appendsAtTheEnd_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("selected");

    QTest::newRow("cursor at the start") << 0 << 0;
    QTest::newRow("cursor inside a line") << 12 << 0;
    QTest::newRow("selection across lines") << 11 << 12;
    // -1 stands for the end of the document, whose position is known only once the text is there.
    QTest::newRow("cursor at the end") << -1 << 0;
}

void TestLogArea::appendsAtTheEnd()
{
    QFETCH(int, position);
    QFETCH(int, selected);
    LogArea area(nullptr, 2000);
    area.show();
    QPlainTextEdit *display = displayOf(area);
    area.log(QStringLiteral("first"));
    area.log(QStringLiteral("second"));
    QTextCursor user(display->document());
    // characterCount() includes the final block's separator, so the last position a cursor can
    // take is one less.
    user.setPosition(position < 0 ? display->document()->characterCount() - 1 : position);
    user.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, selected);
    display->setTextCursor(user);
    const QString selection = user.selectedText();

    area.log(QStringLiteral("third"));
    area.logAll({ "fourth", "fifth" }, black);
    QCOMPARE(shownLines(display), QStringList({ "#000000|<stamp>first", "#000000|<stamp>second", "#000000|<stamp>third",
                                                "#000000|<stamp>fourth", "#000000|fifth" }));
    QCOMPARE(display->textCursor().selectedText(), selection);
    // Qt adjusts every cursor of a document as text is inserted, user included, so the two anchors
    // can be compared even in the row where the cursor sits right where the new text goes.
    QCOMPARE(display->textCursor().anchor(), user.anchor());
}

// Read-only, fixed-width, no wrap: a long aliases line stays one line on
// screen, which scrolls sideways.
void TestLogArea::oneLineOnScreenPerLine()
{
    LogArea area(nullptr, 2000);
    area.resize(400, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QPlainTextEdit *display = displayOf(area);
    QVERIFY(display->isReadOnly());
    // QFontInfo tells of the font really found, where QFont would only repeat what was asked for.
    QVERIFY(QFontInfo(display->font()).fixedPitch());

    // 40 addresses of 18 characters and 39 separators of two make 798 characters, far more than
    // 400 pixels can show.
    const QString members = QStringList(QVector<QString>(40, QStringLiteral("member@example.org")).toList()).join(", ");
    area.log(QStringLiteral("all:\t") + members);
    area.log(QStringLiteral("news:\t|/usr/local/bin/news-feed"));
    QCOMPARE(display->document()->blockCount(), 2);
    // The scroll range may follow only after events are handled, hence the retrying check.
    QTRY_VERIFY(display->horizontalScrollBar()->maximum() > 0);
    // Wrapping on screen adds no blocks, so the count above can't show it; the layout's line count
    // can.
    for (QTextBlock b = display->document()->begin(); b.isValid(); b = b.next())
        QCOMPARE(b.layout()->lineCount(), 1);

    QTest::keyClicks(display, QStringLiteral("typed"));
    QTest::keyClick(display, Qt::Key_Backspace);
    QCOMPARE(display->document()->blockCount(), 2);
    QVERIFY(!display->toPlainText().contains(QLatin1String("typed")));
}

// The view follows new lines only while its scroll bar is at the maximum; anywhere else it must
// not move under the reader.
void TestLogArea::followsTheEndUnlessScrolledUp()
{
    LogArea area(nullptr, 2000);
    area.resize(400, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QScrollBar *bar = displayOf(area)->verticalScrollBar();
    for (int i = 0; i < 100; ++i)
        area.log(QStringLiteral("line %1").arg(i));
    // Without an overflow the next check would compare 0 with 0 and prove nothing.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    bar->setValue(10); // the user reads earlier lines
    area.logAll({ "more", "and more" }, black);
    QCOMPARE(bar->value(), 10);

    bar->setValue(bar->maximum());
    const int before = bar->maximum();
    area.log(QStringLiteral("last"));
    // The bar of a QPlainTextEdit counts lines, not pixels, so one short message raises the
    // maximum by exactly one.
    QCOMPARE(bar->maximum(), before + 1);
    QCOMPARE(bar->value(), bar->maximum());
}

// However the pane's size changes, a view at the end stays there and one
// scrolled up stays where it is; Ctrl+Home and Ctrl+End go to either end.
void TestLogArea::followsTheEndAfterResize()
{
    LogArea area(nullptr, 2000);
    area.resize(400, 600);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QPlainTextEdit *display = displayOf(area);
    QScrollBar *bar = display->verticalScrollBar();
    for (int i = 0; i < 100; ++i)
        area.log(QStringLiteral("line %1").arg(i));
    area.resize(400, 200);
    // The window system may apply a resize later, so wait for the size before looking at the bar.
    QTRY_COMPARE(area.size(), QSize(400, 200));
    QCOMPARE(bar->value(), bar->maximum());
    area.log(QStringLiteral("after a smaller window"));
    QCOMPARE(bar->value(), bar->maximum());
    area.resize(400, 500);
    // A taller view shows more lines and so lowers the maximum; the bar must still end up on it.
    QTRY_COMPARE(area.size(), QSize(400, 500));
    area.log(QStringLiteral("after a larger one"));
    QCOMPARE(bar->value(), bar->maximum());

    // Leaves the end by keyboard, so the message and the resize that follow must both keep the
    // view at the top.
    QTest::keyClick(display, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    area.log(QStringLiteral("while reading the top"));
    area.resize(400, 300);
    QTRY_COMPARE(area.size(), QSize(400, 300));
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(display, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(bar->value(), bar->maximum());
    area.log(QStringLiteral("back at the end"));
    QCOMPARE(bar->value(), bar->maximum());
}

// A long message is broken at blanks to fit the pane, its later lines
// indented; an aliases line stays one line, and the log file gets each
// message as one line.
void TestLogArea::messagesWrapOutputLinesDoNot()
{
    LogArea area(nullptr, 2000);
    const QString path = dir.filePath(QStringLiteral("wrapped.dat"));
    area.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->setText(path);
    area.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"))->setChecked(true);
    // 60 words and 59 blanks make 299 characters.
    const QString message = QStringList(QVector<QString>(60, QStringLiteral("word")).toList()).join(QLatin1Char(' '));
    const QString line = QStringLiteral("all:\t")
            + QStringList(QVector<QString>(20, QStringLiteral("member@example.org")).toList()).join(QStringLiteral(", "));
    // The format decides about wrapping too: the message in the Warning tone is broken up, the
    // line in the Output tone is left whole.
    area.logAll({ message, line }, [](int i) { return formatOf(i == 0 ? Tone::Warning : Tone::Output); });

    const QStringList shown = shownLines(displayOf(area), false);
    // 299 characters in pieces of at most 100 need three lines or more, and the aliases line adds
    // one.
    QVERIFY2(shown.size() >= 4, qPrintable(shown.join(QLatin1Char('\n'))));
    for (const QString &piece : shown.mid(0, shown.size() - 1)) {
        const QString text = piece.section(QLatin1Char('|'), 1);
        // A piece must not keep the blank it was broken at, and one that starts with "ord" would
        // show a break inside "word". The aliases line, last in the list, is exempt from these
        // limits.
        QVERIFY2(text.size() <= 100 && !text.endsWith(QLatin1Char(' ')) && !text.trimmed().startsWith(QLatin1String("ord")),
                 qPrintable(text));
    }
    QCOMPARE(unwrapped(shown), QStringList({ "#b05800 bold|" + message, "#000000|" + line }));
    // In the file each message of a batch has its own stamp, unlike in the display.
    QCOMPARE(fileLines(path), QStringList({ "<stamp>" + message, "<stamp>" + line, "" }));
}

void TestLogArea::verbose()
{
    LogArea area(nullptr, 2000);
    QCheckBox *writeTo = area.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"));
    const QString path = dir.filePath(QStringLiteral("verbose.dat"));
    area.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->setText(path);
    writeTo->setChecked(true);
    QVERIFY(!area.isVerbose());

    // While the box is unticked a vlog() message is dropped altogether: it reaches neither the
    // display nor the file, though "Write To" is on.
    area.vlog(QStringLiteral("hidden"), Qt::red);
    QCOMPARE(displayOf(area)->toPlainText(), QString());
    QCOMPARE(readFile(path), QByteArray());

    area.findChild<QCheckBox *>(QStringLiteral("Verbose"))->setChecked(true);
    QVERIFY(area.isVerbose());
    area.vlog(QStringLiteral("shown"), Qt::red);
    QCOMPARE(shownLines(displayOf(area)), QStringList({ "#ff0000|<stamp>shown" }));
    QCOMPARE(fileLines(path), QStringList({ "<stamp>shown", "" }));
}

void TestLogArea::logFileName()
{
    LogArea area(nullptr, 2000);
    const QString name = area.findChild<QLineEdit *>(QStringLiteral("LogFileName"))->text();
    // The directory is escaped because a path may hold characters such as "." or "+" that mean
    // something in a pattern.
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(QDir::currentPath())
                                     + QStringLiteral("/log-\\d{6}-\\d{6}\\.dat$"));
    QVERIFY2(pattern.match(name).hasMatch(), qPrintable(name));
    // Proposing a name must not create the file; that waits until something is to be written.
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
    // Ticking the box again goes on with the same file: "one" and "two" must still be there before
    // "three".
    writeTo->setChecked(true);
    area.logAll({ "three", "four" }, black);
    // A new name takes effect with the next message, without touching the box.
    fileName->setText(second);
    area.log(QStringLiteral("five"));

    // The file keeps every line, plain, though the display keeps only the last ones.
    QCOMPARE(fileLines(first),
             QStringList({ "<stamp>one", "<stamp>two", "lines", "<stamp>three", "<stamp>four", "" }));
    QCOMPARE(fileLines(second), QStringList({ "<stamp>five", "" }));
    // Eight lines were logged in all, "two\nlines" counting as two, and the limit of three applies
    // to the display alone.
    QCOMPARE(displayOf(area)->document()->blockCount(), 3);
}

void TestLogArea::unusableLogFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QString() << "no file name is given";
    QTest::newRow("a directory") << dir.path() << "";
    QTest::newRow("missing directory") << dir.filePath(QStringLiteral("no/such/dir/log.dat")) << "No such file or directory";
#ifdef Q_OS_UNIX
    // Never waits for a reader, nor writes to one.
    const QString fifo = dir.filePath(QStringLiteral("pipe.dat"));
    // mkfifo fails if the path exists, so a pipe already made is used again.
    if (!QFileInfo::exists(fifo))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("a pipe") << fifo << "it is not a regular file";
#endif
}

// Said once in the display, at once when "Write To" is ticked, and again
// only after the name changed or the box was ticked anew.
void TestLogArea::unusableLogFile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, reason);
    LogArea area(nullptr, 2000);
    QLineEdit *name = area.findChild<QLineEdit *>(QStringLiteral("LogFileName"));
    QCheckBox *writeTo = area.findChild<QCheckBox *>(QStringLiteral("IsWriteTo"));
    name->setText(fileName);
    writeTo->setChecked(true);
    area.log(QStringLiteral("still shown"));
    area.logAll({ QStringLiteral("batch") }, black);

    // Ticking the box gave the error before any message; the two messages after it must not repeat
    // it, which makes three lines once wrapped pieces are joined.
    const QStringList shown = unwrapped(shownLines(displayOf(area)));
    QCOMPARE(shown.size(), 3);
    const QString problem = QStringLiteral("#cc0000 bold|<stamp>Error: Can't write the log file \"%1\": ")
                                    .arg(QDir::toNativeSeparators(fileName));
    QVERIFY2(shown.at(0).startsWith(problem), qPrintable(shown.at(0)));
    QVERIFY2(shown.at(0).contains(reason), qPrintable(shown.at(0)));
    QVERIFY2(shown.at(0).endsWith(QLatin1String(". Messages are shown here only.")), qPrintable(shown.at(0)));
    QCOMPARE(shown.mid(1), QStringList({ "#000000|<stamp>still shown", "#000000|<stamp>batch" }));

    writeTo->setChecked(false);
    writeTo->setChecked(true);
    QCOMPARE(unwrapped(shownLines(displayOf(area))).size(), 4);
    const QString usable = dir.filePath(QStringLiteral("usable-%1.dat").arg(QTest::currentDataTag()));
    name->setText(usable);
    area.log(QStringLiteral("to the file"));
    name->setText(fileName);
    area.log(QStringLiteral("not to the file"));
    const QStringList later = unwrapped(shownLines(displayOf(area))).mid(4);
    QCOMPARE(later.size(), 3);
    // Setting the bad name says nothing by itself. The next message is shown first, and the error
    // follows it under the same stamp, so it has none of its own.
    QVERIFY2(later.at(2).startsWith(QString(problem).remove(QStringLiteral("<stamp>"))), qPrintable(later.at(2)));
    QCOMPARE(fileLines(usable), QStringList({ "<stamp>to the file", "" }));
}

void TestLogArea::logAllEndsAsLogEach_data()
{
    QTest::addColumn<int>("earlier");     // messages logged before the batch
    QTest::addColumn<int>("batch");       // messages in the batch
    QTest::addColumn<int>("limit");       // the display's line limit
    QTest::addColumn<int>("breakEvery");  // every n-th message holds line breaks (0: none)
    QTest::addColumn<bool>("userCursor"); // the user has selected text at the start

    QTest::newRow("small batch, room left") << 3 << 5 << 20 << 0 << false;
    QTest::newRow("fills the display exactly") << 0 << 20 << 20 << 0 << false;
    QTest::newRow("one more than fits") << 0 << 21 << 20 << 0 << false;
    // 15 + 10 lines are five over the limit of 20, so "earlier 0" to "earlier 4" must go.
    QTest::newRow("pushes out earlier lines") << 15 << 10 << 20 << 0 << false;
    QTest::newRow("many times the limit") << 7 << 500 << 20 << 0 << false;
    QTest::newRow("line breaks cut a message") << 4 << 40 << 20 << 3 << false;
    // A limit of 0 means unlimited to QPlainTextEdit: 5 earlier lines, 50 messages and two more
    // lines for each of the 13 with breaks all stay, 81 in total.
    QTest::newRow("no limit") << 5 << 50 << 0 << 4 << false;
    QTest::newRow("user cursor, small batch") << 6 << 4 << 20 << 0 << true;
    QTest::newRow("user cursor, large batch") << 6 << 60 << 20 << 0 << true;
    QTest::newRow("user cursor, line breaks cut a message") << 6 << 60 << 20 << 3 << true;
    QTest::newRow("empty batch") << 5 << 0 << 20 << 0 << false;
}

// One batch ends as one log() per message would, but for the stamps: the
// display shows one, on the batch's first line still shown.
void TestLogArea::logAllEndsAsLogEach()
{
    QFETCH(int, earlier);
    QFETCH(int, batch);
    QFETCH(int, limit);
    QFETCH(int, breakEvery);
    QFETCH(bool, userCursor);

    QStringList msgs;
    for (int i = 0; i < batch; ++i) {
        // Every fifth message holds a "ü", which both tests text past ASCII and picks the colour
        // below.
        QString msg = QStringLiteral("line %1%2").arg(i).arg(i % 5 == 0 ? QStringLiteral(" ü") : QString());
        if (breakEvery && i % breakEvery == 0)
            msg += QStringLiteral("\nmore\nand more");
        msgs.append(msg);
    }
    // Hides the helper of the same name that takes a tone. Red or black follows from the text, so
    // a format given to the wrong message shows up as a wrong colour.
    const auto formatOf = [&msgs](int i) {
        QTextCharFormat format;
        format.setForeground(msgs.at(i).contains(QChar(0xfc)) ? QColor(Qt::red) : QColor(Qt::black));
        return format;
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
        if (userCursor) {
            QTextCursor cursor(displayOf(*area)->document());
            // Selects the first line with its line break, the first text to go once the limit is
            // passed.
            cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            displayOf(*area)->setTextCursor(cursor);
        }
    }

    for (int i = 0; i < msgs.size(); ++i)
        each.log(msgs.at(i), formatOf(i).foreground().color());
    all.logAll(msgs, formatOf);

    // Compared without stamps, the one thing in which the two displays may differ.
    QCOMPARE(shownLines(displayOf(all), false), shownLines(displayOf(each), false));
    QCOMPARE(displayOf(all)->maximumBlockCount(), limit);
    // Lines removed at the top shift or collapse the user's selection, and a batch must leave it
    // just where single messages do.
    QCOMPARE(displayOf(all)->textCursor().position(), displayOf(each)->textCursor().position());
    QCOMPARE(displayOf(all)->textCursor().anchor(), displayOf(each)->textCursor().anchor());
    QCOMPARE(fileLines(allFile), fileLines(eachFile));

    // The batch's stamp is on the first of its lines still shown.
    int batchLines = 0;
    for (const QString &msg : qAsConst(msgs))
        batchLines += msg.count(QLatin1Char('\n')) + 1;
    const QStringList shown = shownLines(displayOf(all));
    // If the batch has more lines than are shown, all shown lines belong to it and the start is
    // held at 0: 21 lines with 20 shown would give -1.
    const QStringList ofBatch = shown.mid(qMax(0, shown.size() - batchLines));
    for (int i = 0; i < ofBatch.size(); ++i)
        QVERIFY2(ofBatch.at(i).contains(QLatin1String("|<stamp>")) == (i == 0), qPrintable(ofBatch.at(i)));
}

// Widgets need a QApplication, which this main function creates.
QTEST_MAIN(TestLogArea)
#include "tst_logarea.moc"
