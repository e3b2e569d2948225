#include "window/body.h"
#include "window/logstyle.h"
#include "core/timing.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QMimeData>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <memory>

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString folderKey = QStringLiteral("dialog/folder");

// A load or write quicker than this shows no progress.
const int progressDelayMs = 500;

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString duration(qint64 ms)
{
    if (ms < 1000)
        return Body::tr("%1 ms").arg(ms);
    return Body::tr("%1 s").arg(double(ms) / 1000, 0, 'f', 1);
}

// The one local file of a drop, or nothing.
QString droppedFile(const QMimeData *mime)
{
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

} // namespace

Body::Body(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    connect(this, &Body::log, Log, &LogArea::log);
    setAcceptDrops(true);
    setUpDialog();
    setUpActions();
    setUpProgress();
    restoreSettings();
    updateActions();
}

Body::~Body() = default;

void Body::setUpDialog()
{
    fileDialog = new QFileDialog(this, tr("Load a CSV table"));
    fileDialog->setAcceptMode(QFileDialog::AcceptOpen);
    fileDialog->setFileMode(QFileDialog::ExistingFile);
    fileDialog->setNameFilters({ tr("CSV files (*.csv *.txt)"), tr("All files (*)") });
    connect(fileDialog, &QFileDialog::fileSelected, this, [this](const QString &fname) {
        QSettings().setValue(folderKey, QFileInfo(fname).absolutePath());
        csvFileSelected(fname);
    });
}

QAction *Body::addShortcut(const QKeySequence &keys)
{
    auto action = new QAction(this);
    action->setShortcut(keys);
    addAction(action);
    return action;
}

void Body::setUpActions()
{
    loadAction = addShortcut(Qt::CTRL | Qt::Key_O);
    makeAction = addShortcut(Qt::CTRL | Qt::Key_S);
    reloadAction = addShortcut(Qt::Key_F5);
    QAction *quitAction = addShortcut(Qt::CTRL | Qt::Key_Q);
    connect(loadAction, &QAction::triggered, fileDialog, qOverload<>(&QFileDialog::open));
    connect(makeAction, &QAction::triggered, this, &Body::makeAliases);
    connect(reloadAction, &QAction::triggered, this, &Body::reload);
    connect(quitAction, &QAction::triggered, this, &QWidget::close);
    connect(LoadCSV, &QPushButton::clicked, loadAction, &QAction::trigger);
    connect(MakeAliases, &QPushButton::clicked, makeAction, &QAction::trigger);

    const auto keys = [](const QAction *action) { return action->shortcut().toString(QKeySequence::NativeText); };
    LoadCSV->setToolTip(tr("Load a CSV table (%1); %2 loads the last one again")
                                .arg(keys(loadAction), keys(reloadAction)));
    MakeAliases->setToolTip(tr("Write %1 (%2)").arg(nativePath(aliasesPath()), keys(makeAction)));
}

void Body::setUpProgress()
{
    Progress->hide();
    progressTimer.setInterval(100);
    connect(&progressTimer, &QTimer::timeout, this, &Body::showProgress);
    connect(&worker, &Worker::started, this, [this] {
        jobClock.start();
        progressTimer.start();
        if (!busyCursor)
            busyCursor.emplace();
        updateActions();
    });
    connect(&worker, &Worker::idle, this, [this] {
        progressTimer.stop();
        Progress->hide();
        busyCursor.reset();
        updateActions();
        if (closeWhenIdle)
            close();
    });
    core.setProgress([this](Conversion::Stage stage, qint64 done, qint64 total) {
        progressStage = int(stage);
        progressPercent = total > 0 ? int(done * 100 / total) : -1;
    });
}

void Body::restoreSettings()
{
    QSettings settings;
    if (!restoreGeometry(settings.value(geometryKey).toByteArray())) {
        const QScreen *shown = screen();
        resize(shown ? sizeHint().boundedTo(shown->availableSize()) : sizeHint());
    }
    const QString folder = settings.value(folderKey).toString();
    if (!folder.isEmpty() && QDir(folder).exists())
        fileDialog->setDirectory(folder);
}

QString Body::aliasesPath()
{
    return QDir::current().absoluteFilePath(QStringLiteral("aliases"));
}

void Body::updateActions()
{
    // The conversion is the worker's while it is busy.
    const bool idle = !worker.isBusy();
    loadAction->setEnabled(idle);
    makeAction->setEnabled(idle && core.canWrite());
    reloadAction->setEnabled(idle && !lastTable.isEmpty());
    LoadCSV->setEnabled(loadAction->isEnabled());
    MakeAliases->setEnabled(makeAction->isEnabled());
}

void Body::csvFileSelected(const QString &fname)
{
    lastTable = fname;
    const bool details = Log->isVerbose();
    // The pane keeps its last lines only; the log file takes them all.
    const int lineMessages = Log->isWritingToFile() ? -1 : Log->maxLines();
    const auto outcome = std::make_shared<Outcome>();
    worker.run([this, fname, details, lineMessages, outcome] {
        progressStage = int(Conversion::Stage::Reading);
        progressPercent = -1;
        QElapsedTimer timer;
        timer.start();
        core.setRuleDetails(details);
        core.setLineMessages(lineMessages);
        outcome->ok = core.load(fname);
        const qint64 ms = timer.elapsed();
        outcome->messages = core.takeMessages();
        outcome->summary = outcome->ok
                ? loadSummary(fname, ms)
                : tr("%1 was not loaded; nothing can be written until a load succeeds.").arg(nativePath(fname));
    }, [this, outcome] { showOutcome(*outcome); });
    updateActions();
}

void Body::makeAliases()
{
    const QString path = aliasesPath();
    const auto outcome = std::make_shared<Outcome>();
    worker.run([this, path, outcome] {
        progressStage = int(Conversion::Stage::Writing);
        progressPercent = -1;
        QElapsedTimer timer;
        timer.start();
        outcome->ok = core.makeAliases(path);
        const qint64 ms = timer.elapsed();
        outcome->messages = core.takeMessages();
        outcome->summary = outcome->ok
                ? tr("Wrote %1: lines %2 below the header, aliases %3, time %4")
                          .arg(nativePath(path), QString::number(core.lineCount()),
                               QString::number(core.aliasCount()), duration(ms))
                : tr("%1 was not written; the old file is unchanged.").arg(nativePath(path));
    }, [this, outcome] { showOutcome(*outcome); });
    updateActions();
}

void Body::setReading(const TextEncoding &encoding, QChar separator)
{
    Q_ASSERT(!worker.isBusy());
    core.setEncoding(encoding);
    core.setSeparator(separator);
}

void Body::reload()
{
    if (!lastTable.isEmpty())
        csvFileSelected(lastTable);
}

// Called on the worker's thread, where the table is the worker's.
QString Body::loadSummary(const QString &fname, qint64 ms) const
{
    return tr("Loaded %1: rows %2, aliases %3, comments %4, rules %5, warnings %6, time %7")
            .arg(nativePath(fname), QString::number(core.rowCount()), QString::number(core.aliasCount()),
                 QString::number(core.commentCount()), QString::number(core.ruleCount()),
                 QString::number(core.warningCount()), duration(ms));
}

// The messages and the closing line in one batch. Details only with
// "Verbose"; a failure ends with the line of what was not done.
void Body::showOutcome(const Outcome &outcome)
{
    QElapsedTimer timer;
    timer.start();
    const bool verbose = Log->isVerbose();
    QVector<const Message *> shown;
    shown.reserve(outcome.messages.size());
    for (const Message &message : outcome.messages) {
        if (verbose || !isVerboseOnly(message))
            shown.append(&message);
    }
    const Tone lastTone = outcome.ok ? Tone::Summary : Tone::Error;
    QStringList texts;
    texts.reserve(shown.size() + 1);
    for (const Message *message : qAsConst(shown))
        texts.append(textOf(*message));
    texts.append(prefixOf(lastTone) + outcome.summary);
    Log->logAll(texts, [&shown, lastTone](int i) {
        return formatOf(i < shown.size() ? toneOf(*shown.at(i)) : lastTone);
    });
    qCDebug(lcTiming, "log %d messages: %lld ms", int(texts.size()), timer.elapsed());
    emit done();
}

void Body::showProgress()
{
    // Once shown, it stays for the work queued after.
    if (!Progress->isVisible() && jobClock.elapsed() < progressDelayMs)
        return;
    static const char *const stages[] = {
        QT_TR_NOOP("Reading the table"),
        QT_TR_NOOP("Expanding rules"),
        QT_TR_NOOP("Building lines"),
        QT_TR_NOOP("Writing the aliases file"),
    };
    const QString stage = tr(stages[progressStage.load()]);
    const int percent = progressPercent;
    if (percent < 0) {
        Progress->setRange(0, 0);
        Progress->setFormat(stage);
    } else {
        Progress->setRange(0, 100);
        Progress->setValue(percent);
        Progress->setFormat(tr("%1: %p%").arg(stage));
    }
    Progress->show();
}

void Body::closeEvent(QCloseEvent *event)
{
    // The window goes only once the work that changes files is done.
    if (worker.isBusy()) {
        if (!closeWhenIdle)
            Log->logAll({ tr("Closing when the current work is done.") },
                        [](int) { return formatOf(Tone::Note); });
        closeWhenIdle = true;
        event->ignore();
        return;
    }
    QSettings().setValue(geometryKey, saveGeometry());
    event->accept();
}

void Body::dragEnterEvent(QDragEnterEvent *event)
{
    if (!worker.isBusy() && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Body::dropEvent(QDropEvent *event)
{
    const QString fname = droppedFile(event->mimeData());
    if (worker.isBusy() || fname.isEmpty())
        return;
    event->acceptProposedAction();
    csvFileSelected(fname);
}
