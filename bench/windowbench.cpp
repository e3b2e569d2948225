// Times the window as its user waits for it, on the offscreen platform
// (a UTF-8 locale assumed), 5 runs of each:
// - load: from asking a freshly shown window to load TABLE until it says the
//   log pane shows the load's messages; each run in a fresh process, as
//   right after the program starts (a second load in one process reuses a
//   heap that is already paged in and runs up to three times faster);
// - insert: logging 2000 aliases lines of about 100 characters into a pane
//   that already holds its 2000, with the layout and painting that follow;
// - the table view of TABLE's aliases, each step on the GUI thread with its
//   painting: scrolling a page at a time from the top (100 steps), and by
//   the scroll bar to 100 places across; a sort by each column; a filter
//   by a member's text, and its clearing.
// One JSON object with every run and the medians goes to stdout, the runs
// as they go to stderr. For the 100k table, from the source folder:
//   python3 bench/gentable.py 100000 1000 build/bench/shared-100k.csv
//   cmake --build build --target windowbench -j2
//   build/windowbench build/bench/shared-100k.csv
#include "window/aliasfilter.h"
#include "window/aliasmodel.h"
#include "window/body.h"
#include "window/logarea.h"
#include "window/logstyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const int runs = 5;
const int insertedLines = 2000;
const int loadTimeoutMs = 600000;

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

QJsonArray toJson(const QVector<double> &values)
{
    QJsonArray array;
    for (const double v : values)
        array.append(v);
    return array;
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Shown as it is when the program starts: resized, exposed, painted.
std::unique_ptr<Body> shownWindow()
{
    auto body = std::make_unique<Body>();
    body->show();
    QElapsedTimer waited;
    waited.start();
    while (!(body->windowHandle() && body->windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    return body;
}

int paneLines(const Body &body)
{
    return body.findChild<QPlainTextEdit *>(QStringLiteral("LogDisp"))->document()->blockCount();
}

// Until the window says the pane shows the outcome; false on a timeout.
bool load(Body &body, const QString &table)
{
    QEventLoop loop;
    bool done = false;
    QObject::connect(&body, &Body::done, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(loadTimeoutMs, &loop, &QEventLoop::quit);
    body.csvFileSelected(table);
    loop.exec();
    return done;
}

double maximum(const QVector<double> &values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
}

// How long step takes on the GUI thread, with the painting that follows.
template<typename Step>
double timed(QTableView *view, Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    return seconds(timer) * 1000;
}

// The table view's steps, each timed in ms.
QJsonObject measureTable(Body &body, const QString &table)
{
    body.findChild<QTabWidget *>(QStringLiteral("Views"))->setCurrentIndex(0);
    if (!load(body, table))
        return QJsonObject();
    QTableView *view = body.findChild<QTableView *>(QStringLiteral("AliasView"));
    QCoreApplication::processEvents();
    QScrollBar *bar = view->verticalScrollBar();
    QVector<double> pages;
    for (int i = 0; i < 100; ++i)
        pages.append(timed(view, [bar] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }));
    QVector<double> jumps;
    for (int i = 1; i <= 100; ++i)
        jumps.append(timed(view, [bar, i] { bar->setValue(int(qint64(bar->maximum()) * ((i * 37) % 101) / 100)); }));
    QJsonObject sorts;
    QVector<double> sortMs;
    const AliasModel model;
    for (const int column : { int(AliasModel::Name), int(AliasModel::Members), int(AliasModel::State),
                              int(AliasModel::Warnings), int(AliasModel::Line) }) {
        sortMs.append(timed(view, [view, column] { view->sortByColumn(column, Qt::AscendingOrder); }));
        sorts.insert(model.headerData(column, Qt::Horizontal).toString(), sortMs.last());
    }
    auto filter = qobject_cast<AliasFilter *>(view->model());
    const double filterMs = timed(view, [filter] { filter->setText(QStringLiteral("u1234@")); });
    const int filtered = filter->rowCount();
    const double clearMs = timed(view, [filter] { filter->setText(QString()); });
    std::fprintf(stderr, "table of %d rows: page steps median %.1f ms (max %.1f), jumps median %.1f ms (max %.1f), "
                         "sorts max %.1f ms, filter %.1f ms (%d rows), cleared %.1f ms\n",
                 filter->rowCount(), median(pages), maximum(pages), median(jumps), maximum(jumps), maximum(sortMs),
                 filterMs, filtered, clearMs);
    return QJsonObject{
        { QStringLiteral("rows"), filter->rowCount() },
        { QStringLiteral("page_step_median_ms"), median(pages) },
        { QStringLiteral("page_step_max_ms"), maximum(pages) },
        { QStringLiteral("jump_median_ms"), median(jumps) },
        { QStringLiteral("jump_max_ms"), maximum(jumps) },
        { QStringLiteral("sort_ms"), sorts },
        { QStringLiteral("filter_ms"), filterMs },
        { QStringLiteral("filter_rows"), filtered },
        { QStringLiteral("filter_cleared_ms"), clearMs },
    };
}

// Aliases lines as a write shows them, about 100 characters each.
QStringList aliasLines(int count, int first)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = first; i < first + count; ++i) {
        QString line = QStringLiteral("alias-%1:\t").arg(i, 6, 10, QLatin1Char('0'));
        for (int m = 0; line.size() < 100; ++m) {
            if (m > 0)
                line += QStringLiteral(", ");
            line += QStringLiteral("u%1@example.org").arg((i * 7 + m * 131) % 20000);
        }
        lines.append(line);
    }
    return lines;
}

// One load in this process, as right after the program starts: the time and
// the lines then in the pane go to stdout.
int loadOnce(const QString &table)
{
    const std::unique_ptr<Body> body = shownWindow();
    QElapsedTimer timer;
    timer.start();
    if (!load(*body, table)) {
        std::fprintf(stderr, "windowbench: the load did not end within %d s\n", loadTimeoutMs / 1000);
        return 1;
    }
    const double s = seconds(timer);
    if (!body->conversion().canWrite()) {
        std::fprintf(stderr, "windowbench: %s did not load\n", qPrintable(table));
        return 1;
    }
    std::printf("%.6f %d", s, paneLines(*body));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's remembered size and folder go to a folder of our own.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settingsDir;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("quillet-windowbench"));
    QCoreApplication::setApplicationName(QStringLiteral("quillet-windowbench"));
    QApplication app(argc, argv);

    QStringList args = QCoreApplication::arguments();
    const bool loadOnly = args.size() == 3 && args.at(1) == QLatin1String("--load");
    if (loadOnly)
        args.removeAt(1);
    if (args.size() != 2 || !QFileInfo(args.at(1)).isFile()) {
        std::fputs("usage: windowbench TABLE\n", stderr);
        return 2;
    }
    const QString table = args.at(1);

    if (loadOnly)
        return loadOnce(table);

    QVector<double> loadSeconds;
    int loadPaneLines = 0;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--load"), table });
        const QStringList answer = child.waitForFinished(loadTimeoutMs) && child.exitStatus() == QProcess::NormalExit
                        && child.exitCode() == 0
                ? QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '))
                : QStringList();
        if (answer.size() != 2) {
            std::fputs("windowbench: a load failed\n", stderr);
            return 1;
        }
        loadSeconds.append(answer.at(0).toDouble());
        loadPaneLines = answer.at(1).toInt();
        std::fprintf(stderr, "load %d: %.3f s, %d lines in the pane\n", run + 1, loadSeconds.last(), loadPaneLines);
    }

    const std::unique_ptr<Body> body = shownWindow();
    LogArea *pane = body->findChild<LogArea *>();
    const auto aliasFormat = [](int) { return formatOf(Tone::Output); };
    pane->logAll(aliasLines(pane->maxLines(), 0), aliasFormat);
    QCoreApplication::processEvents();
    QVector<double> insertMs;
    for (int run = 0; run < runs; ++run) {
        const QStringList lines = aliasLines(insertedLines, (run + 1) * insertedLines);
        QElapsedTimer timer;
        timer.start();
        pane->logAll(lines, aliasFormat);
        QCoreApplication::processEvents();
        insertMs.append(seconds(timer) * 1000);
        std::fprintf(stderr, "insert %d: %.1f ms\n", run + 1, insertMs.last());
    }

    const QJsonObject tableView = measureTable(*body, table);
    if (tableView.isEmpty()) {
        std::fputs("windowbench: the table view's load failed\n", stderr);
        return 1;
    }
    const QJsonObject result{
        { QStringLiteral("table_view"), tableView },
        { QStringLiteral("load_s"), toJson(loadSeconds) },
        { QStringLiteral("load_median_s"), median(loadSeconds) },
        { QStringLiteral("load_pane_lines"), loadPaneLines },
        { QStringLiteral("insert_ms"), toJson(insertMs) },
        { QStringLiteral("insert_median_ms"), median(insertMs) },
        { QStringLiteral("pane_lines"), paneLines(*body) },
    };
    std::fputs(QJsonDocument(result).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
