/*
 * Runs the main window: loads a table, shows its aliases against the aliases file of the current
 * folder, and writes that file. Loading, comparing and writing each hand the worker two functions:
 * the first does the slow work with core and fills a shared result, the second brings that result
 * to the widgets. While the worker is busy, core and loadedTable are its own. A write goes through
 * confirmAndWrite() and writeUnlessDeclined(), so one that loses aliases is asked about first. A
 * change of the table on disk waits in reloadPending until no job runs and no question is open.
 */
#include "window/body.h"
#include "window/aliasfilter.h"
#include "window/aliasmodel.h"
#include "window/confirmwrite.h"
#include "window/membersdelegate.h"
#include "window/recenttables.h"
#include "core/timing.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTabBar>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace {

// The keys under which settings outlive a run; with another string here, what was saved under the
// old one is no longer found.
const QString geometryKey = QStringLiteral("window/geometry");
const QString folderKey = QStringLiteral("dialog/folder");
const QString tabKey = QStringLiteral("window/view");
const QString headerKey = QStringLiteral("aliases/header");
const QString changesOnlyKey = QStringLiteral("aliases/changesOnly");

// A load or write quicker than this shows no progress.
const int progressDelayMs = 500;

QString nativePath(const QString &path)
{
    // A relative name is taken against the current folder, so the user reads the full path.
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Below a second in whole milliseconds, from there in seconds with one decimal: 999 gives "999
// ms", 1000 gives "1.0 s", 90000 gives "90.0 s".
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
    // No file, two files or a single web link all give the empty string, which dropProblem() turns
    // into its refusal.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

QString stageName(Conversion::Stage stage)
{
    // There is no default label, so that a compiler which checks switches can point out a stage
    // without a name.
    switch (stage) {
    case Conversion::Stage::Reading:
        return Body::tr("Reading the table");
    case Conversion::Stage::Expanding:
        return Body::tr("Expanding rules");
    case Conversion::Stage::Building:
        return Body::tr("Building lines");
    case Conversion::Stage::Writing:
        return Body::tr("Writing the aliases file");
    case Conversion::Stage::Comparing:
        return Body::tr("Comparing with the old aliases file");
    }
    // Reached for a value that no case names; showProgress() casts a plain number back to a stage.
    return QString();
}

// The error the core gave for a failed write: the window says it once, as
// the run's last line.
QString takeError(Messages &messages)
{
    QString error;
    // Searched from the end, so with several errors the last one is taken and the earlier ones
    // stay in the log. The text is copied before remove() destroys the message.
    for (int i = messages.size() - 1; i >= 0; --i) {
        if (messages.at(i).kind == Message::Error) {
            error = messages.at(i).text;
            messages.remove(i);
            break;
        }
    }
    return error;
}

// Recognises the message by its text: it must be an Info equal to the summary of an unchanged
// diff. A message that words this otherwise goes unnoticed, and makeAliases() then gives its plain
// "Wrote" line.
bool saysUnchanged(const Messages &messages)
{
    const QString unchanged = AliasDiff::unchanged().summary();
    return std::any_of(messages.cbegin(), messages.cend(),
                       [&unchanged](const Message &m) { return m.kind == Message::Info && m.text == unchanged; });
}

} // namespace

// The order matters: setUpActions() connects to the dialog made just before it, restoreSettings()
// needs the dialog, the view and their connections, and the hint and the actions depend on the
// last table it finds.
Body::Body(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    // Only now, since setupUi() creates the two widgets it is given.
    reading.emplace(Separator, Encoding);
    connect(this, &Body::log, Log, &LogArea::log);
    setAcceptDrops(true);
    setUpDialog();
    setUpActions();
    setUpProgress();
    setUpAliasView();
    restoreSettings();
    showTarget();
    updateHint();
    updateActions();
}

Body::~Body() = default;

void Body::setUpDialog()
{
    fileDialog = new QFileDialog(this, tr("Load a table"));
    fileDialog->setAcceptMode(QFileDialog::AcceptOpen);
    fileDialog->setFileMode(QFileDialog::ExistingFile);
    fileDialog->setNameFilters({ tr("Tables (*.csv *.txt *.ods *.fods *.xlsx *.xlsm)"), tr("CSV files (*.csv *.txt)"),
                                 tr("Workbooks (*.ods *.fods *.xlsx *.xlsm)"), tr("All files (*)") });
    connect(fileDialog, &QFileDialog::fileSelected, this, [this](const QString &fname) {
        // Kept for restoreSettings(), which opens the dialog in the same folder in the next run.
        QSettings().setValue(folderKey, QFileInfo(fname).absolutePath());
        csvFileSelected(fname);
    });
}

QAction *Body::addShortcut(const QKeySequence &keys)
{
    auto action = new QAction(this);
    action->setShortcut(keys);
    // An action that sits in no menu or toolbar answers its shortcut only once it is added to a
    // widget.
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
    connect(makeAction, &QAction::triggered, this, &Body::confirmAndWrite);
    connect(reloadAction, &QAction::triggered, this, &Body::reload);
    connect(quitAction, &QAction::triggered, this, &QWidget::close);
    // The buttons trigger the actions rather than call the methods, so a click and its shortcut
    // take the same path and a disabled action stops both.
    connect(LoadTable, &QPushButton::clicked, loadAction, &QAction::trigger);
    connect(OpenTable, &QPushButton::clicked, this, [this] {
        // A relative name is made absolute first, since a file URL needs the full path.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(lastTable).absoluteFilePath()));
    });
    connect(MakeAliases, &QPushButton::clicked, makeAction, &QAction::trigger);
    connect(OpenFolder, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(aliasesPath()).absolutePath()));
    });

    recentMenu = new QMenu(RecentTables);
    RecentTables->setMenu(recentMenu);
    // Filled each time it opens, so it shows the list as it is then.
    connect(recentMenu, &QMenu::aboutToShow, this, &Body::fillRecentMenu);

    const auto keys = [](const QAction *action) { return action->shortcut().toString(QKeySequence::NativeText); };
    LoadTable->setToolTip(tr("Load a CSV table or a workbook (%1); %2 loads the last one again")
                                  .arg(keys(loadAction), keys(reloadAction)));
}

void Body::setUpAliasView()
{
    // The view reads the filter and the filter reads the model: a new table goes into the model,
    // while text and "changes only" go to the filter.
    aliasModel = new AliasModel(this);
    aliasFilter = new AliasFilter(aliasModel, this);
    AliasView->setModel(aliasFilter);
    AliasView->setItemDelegate(new MembersDelegate(this));
    AliasView->verticalHeader()->hide();
    // One height for every row: a view of many rows then never measures them.
    AliasView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    AliasView->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *header = AliasView->horizontalHeader();
    header->setSectionsMovable(true);
    header->setStretchLastSection(true);
    header->resizeSection(AliasModel::Name, 140);
    header->resizeSection(AliasModel::State, 90);
    header->resizeSection(AliasModel::Line, 70);
    header->resizeSection(AliasModel::Warnings, 80);
    header->resizeSection(AliasModel::Members, 320);
    AliasView->sortByColumn(AliasModel::Line, Qt::AscendingOrder);

    // Typing goes on while the rows are filtered once it pauses.
    filterTimer.setSingleShot(true);
    // Each keystroke starts the timer afresh: four letters typed 100 ms apart filter once, 150 ms
    // after the last.
    filterTimer.setInterval(150);
    connect(Filter, &QLineEdit::textChanged, &filterTimer, qOverload<>(&QTimer::start));
    connect(&filterTimer, &QTimer::timeout, this, [this] { aliasFilter->setText(Filter->text()); });
    connect(ChangesOnly, &QCheckBox::toggled, this, [this](bool on) {
        aliasFilter->setChangesOnly(on);
        QSettings().setValue(changesOnlyKey, on);
    });
    // The counts include the number of rows shown, so they are made again whenever the filter's
    // rows may have changed: by a new table, a new order, or rows that come and go.
    connect(aliasFilter, &QAbstractItemModel::modelReset, this, &Body::showCounts);
    connect(aliasFilter, &QAbstractItemModel::layoutChanged, this, &Body::showCounts);
    connect(aliasFilter, &QAbstractItemModel::rowsInserted, this, &Body::showCounts);
    connect(aliasFilter, &QAbstractItemModel::rowsRemoved, this, &Body::showCounts);
    // Saves widths, column order and sort column together, as one state that restoreSettings()
    // gives back to the header.
    const auto keepHeader = [this] { QSettings().setValue(headerKey, AliasView->horizontalHeader()->saveState()); };
    connect(header, &QHeaderView::sectionResized, this, keepHeader);
    connect(header, &QHeaderView::sectionMoved, this, keepHeader);
    connect(header, &QHeaderView::sortIndicatorChanged, this, keepHeader);

    Views->tabBar()->setAccessibleName(tr("Views"));
    connect(Views, &QTabWidget::currentChanged, this, [this](int index) {
        // Hears only the user's choices: showTab() blocks this signal, so a switch to the log
        // after a failure isn't remembered as one.
        chosenTab = index;
        QSettings().setValue(tabKey, index);
    });
    connect(&tableWatcher, &TableWatcher::changed, this, &Body::tableChangedOnDisk);
    // Connected after the idle handler of setUpProgress(), and slots run in the order of
    // connection: that handler first clears the progress of the finished job, then a waiting
    // reload may start the next. The other way round it would clear the new job's progress.
    connect(&worker, &Worker::idle, this, &Body::reloadIfPending);
    showCounts();
}

// What the table shows, counted, above it.
void Body::showCounts()
{
    const AliasTable &table = aliasModel->table();
    // Removed aliases are rows but no lines of the table: with 10 line aliases and 3 removed, the
    // text says "Aliases 10" and "removed 3", while size() is 13.
    const int aliases = table.lineAliasCount();
    QString text;
    if (table.size() == 0)
        text = lastTable.isEmpty() ? tr("No table loaded yet.") : tr("No aliases.");
    else if (table.count(AliasTable::NotCompared) > 0)
        text = tr("Aliases %1; not compared with the aliases file: %2.").arg(aliases).arg(table.notCompared());
    else
        text = tr("Aliases %1: added %2, removed %3, changed %4, unchanged %5.")
                       .arg(aliases)
                       .arg(table.count(AliasTable::Added))
                       .arg(table.count(AliasTable::Removed))
                       .arg(table.count(AliasTable::Changed))
                       .arg(table.count(AliasTable::Unchanged));
    if (table.warningCount() > 0)
        text += QLatin1Char(' ') + tr("Warnings: %1 (the log lists them).").arg(table.warningCount());
    // Compared with all rows, removed ones included, so this part appears only when the filter
    // hides some.
    if (aliasFilter->rowCount() != table.size())
        text += QLatin1Char(' ') + tr("Shown: %1.").arg(aliasFilter->rowCount());
    Counts->setText(text);
    Counts->setToolTip(text);
}

void Body::showTable(const std::shared_ptr<const AliasTable> &table)
{
    QElapsedTimer timer;
    timer.start();
    // A failed load brings no table; the model then gets an empty one, so the rows of the load
    // before don't stay on the screen.
    aliasModel->setTable(table ? table : std::make_shared<AliasTable>());
    qCDebug(lcTiming, "show the alias table: %lld ms", timer.elapsed());
}

// A load or write that failed shows the log, which says why; one that
// went well the view picked last.
void Body::showTab(bool ok)
{
    // Without the blocker, currentChanged would store the log as the user's chosen tab and save
    // it.
    const QSignalBlocker notChosen(Views);
    Views->setCurrentWidget(ok ? Views->widget(chosenTab) : LogPage);
}

void Body::tableChangedOnDisk()
{
    // Another table is being loaded meanwhile.
    if (QFileInfo(lastTable).absoluteFilePath() != tableWatcher.path())
        return;
    // A job may be using core, and a question shows the very table a reload would replace. The
    // change is only noted here; reloadIfPending() takes it up when the worker is idle or the
    // question is answered.
    if (worker.isBusy() || asking) {
        reloadPending = true;
        return;
    }
    Log->logAll({ tr("%1 changed on disk; loading it again.").arg(nativePath(lastTable)) },
                [](int) { return formatOf(Tone::Note); });
    reload();
}

void Body::reloadIfPending()
{
    if (!reloadPending || worker.isBusy() || asking)
        return;
    // Cleared before the call, which may set it again. Going back through tableChangedOnDisk()
    // also checks anew that the watched table is still the last one.
    reloadPending = false;
    tableChangedOnDisk();
}

void Body::fillRecentMenu()
{
    recentMenu->clear();
    for (const QString &table : RecentTables::list()) {
        QAction *action = recentMenu->addAction(QDir::toNativeSeparators(table));
        // The path is captured as it was stored; only the menu's text uses the system's
        // separators.
        connect(action, &QAction::triggered, this, [this, table] { csvFileSelected(table); });
    }
}

void Body::setUpProgress()
{
    Progress->hide();
    progressTimer.setInterval(100);
    connect(&progressTimer, &QTimer::timeout, this, &Body::showProgress);
    connect(&worker, &Worker::started, this, [this] {
        jobClock.start();
        progressTimer.start();
        // A second job that starts before the worker is idle keeps the cursor already held.
        if (!busyCursor)
            busyCursor.emplace();
        updateActions();
    });
    connect(&worker, &Worker::idle, this, [this] {
        progressTimer.stop();
        Progress->hide();
        busyCursor.reset();
        updateActions();
        // Takes up the close that closeEvent() put off; the worker is idle now, so this time it is
        // accepted.
        if (closeWhenIdle)
            close();
    });
    // The window asks before a write that removes or changes aliases, so
    // the command line's limits on removals and changes would only ask
    // twice.
    core.setRemovalGuard(RemovalGuard::off());
    // Called while core works on the worker's thread, so it touches no widget: it leaves two
    // numbers, which showProgress() reads on its timer.
    core.setProgress([this](Conversion::Stage stage, qint64 done, qint64 total) {
        progressStage = int(stage);
        // A whole percentage, rounded down: 3 of 8 gives 300 / 8 = 37. Without a known total it is
        // -1, which showProgress() shows as a bar with no percentage. Multiplying in 64 bits
        // leaves room for large counts.
        progressPercent = total > 0 ? int(done * 100 / total) : -1;
    });
}

void Body::restoreSettings()
{
    QSettings settings;
    // False in a first run too, when nothing is saved; showEvent() then also checks the size
    // against the real frame.
    sizeRestored = restoreGeometry(settings.value(geometryKey).toByteArray());
    if (!sizeRestored) {
        QSize size = sizeHint();
        if (const QScreen *shown = screen()) {
            // The frame is known only once the window is shown; leave room
            // for a title bar and borders meanwhile.
            const int title = 2 * style()->pixelMetric(QStyle::PM_TitleBarHeight);
            const int border = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
            size = size.boundedTo(shown->availableSize() - QSize(border, title + border));
        }
        resize(size);
    }
    const QString folder = settings.value(folderKey).toString();
    if (!folder.isEmpty() && QDir(folder).exists())
        fileDialog->setDirectory(folder);
    const QStringList recent = RecentTables::list();
    // The last table is only named here, not loaded; this is what lets the reload key work right
    // after the start.
    if (!recent.isEmpty())
        lastTable = recent.first();
    Log->useSettings();
    // The header and the check box are restored after setUpAliasView() has connected them:
    // checking the box reaches the filter through its toggled signal.
    AliasView->horizontalHeader()->restoreState(settings.value(headerKey).toByteArray());
    ChangesOnly->setChecked(settings.value(changesOnlyKey, false).toBool());
    // Keeps a saved index within the tabs there are: a saved 5 with two tabs gives 1, and a
    // missing value gives 0.
    chosenTab = qBound(0, settings.value(tabKey, 0).toInt(), Views->count() - 1);
    // Until a table is loaded, the log's hint says how to begin.
    showTab(false);
}

void Body::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // A window gets a show event each time it is shown again; only the first may change its size.
    if (shownOnce)
        return;
    shownOnce = true;
    // A window manager sets the frame once the window is up.
    if (!sizeRestored)
        QTimer::singleShot(0, this, &Body::fitToScreen);
}

// The whole window on the screen, its frame included.
void Body::fitToScreen()
{
    const QScreen *shown = screen();
    if (!shown)
        return;
    const QRect room = shown->availableGeometry();
    const QRect frame = frameGeometry();
    if (room.contains(frame))
        return;
    // What title bar and borders add. They are taken off the room, since resize() sets the size
    // without the frame.
    const QSize frameSize = frame.size() - size();
    resize(size().boundedTo(room.size() - frameSize));
    const QRect fitted = frameGeometry();
    // QRect's right() is the last pixel inside, hence the + 1: in a room from 0 to 1919, a frame
    // 800 wide may start at 1919 - 800 + 1 = 1120 at most and then ends at 1919.
    move(qBound(room.left(), fitted.left(), room.right() - fitted.width() + 1),
         qBound(room.top(), fitted.top(), room.bottom() - fitted.height() + 1));
}

QString Body::aliasesPath()
{
    // Worked out at each call, so it follows the current folder; a job therefore captures the path
    // once and keeps to it.
    return QDir::current().absoluteFilePath(QStringLiteral("aliases"));
}

void Body::showTarget()
{
    Target->setText(tr("\"Make Aliases\" writes %1").arg(nativePath(aliasesPath())));
    Target->setToolTip(Target->text());
}

// What the empty pane says: how to begin, and where the output goes.
void Body::updateHint()
{
    const auto keys = [](const QAction *action) { return action->shortcut().toString(QKeySequence::NativeText); };
    QStringList hint{ tr("No table loaded yet."), QString(),
                      tr("Load a CSV table or a workbook with \"Load Table…\" (%1), or drop one on this window.")
                              .arg(keys(loadAction)) };
    if (!lastTable.isEmpty())
        hint.append(tr("%1 loads the last one again: %2").arg(keys(reloadAction), nativePath(lastTable)));
    hint.append(QString());
    hint.append(tr("\"Make Aliases\" (%1) then writes %2;\nbefore it removes or changes aliases there, it asks.")
                        .arg(keys(makeAction), nativePath(aliasesPath())));
    Log->setHint(hint.join(QLatin1Char('\n')));
}

void Body::updateActions()
{
    // The conversion is the worker's while it is busy.
    const bool idle = !worker.isBusy();
    loadAction->setEnabled(idle);
    // The order of the two tests matters: canWrite() is asked only when idle, so core isn't read
    // while the worker changes it.
    makeAction->setEnabled(idle && core.canWrite());
    reloadAction->setEnabled(idle && !lastTable.isEmpty());
    LoadTable->setEnabled(loadAction->isEnabled());
    MakeAliases->setEnabled(makeAction->isEnabled());
    // Not tied to the worker, since opening the file elsewhere needs nothing of core.
    OpenTable->setEnabled(!lastTable.isEmpty() && QFileInfo(lastTable).isFile());
    RecentTables->setEnabled(idle && !RecentTables::list().isEmpty());
    // The tooltips below read core, so while a job runs they stay as they were; the idle signal
    // brings them up to date.
    if (!idle)
        return;
    const QString keys = makeAction->shortcut().toString(QKeySequence::NativeText);
    if (core.canWrite())
        MakeAliases->setToolTip(tr("Write %1 (%2)").arg(nativePath(aliasesPath()), keys));
    else if (lastTable.isEmpty() || core.fileName().isEmpty())
        MakeAliases->setToolTip(tr("Nothing to write yet: load a table first"));
    else if (core.loadFailed())
        MakeAliases->setToolTip(tr("Nothing to write: the last load failed"));
    else
        MakeAliases->setToolTip(tr("Nothing to write: the table gave no alias line"));
}

void Body::csvFileSelected(const QString &fname)
{
    // This load reads any change made so far.
    reloadPending = false;
    lastTable = fname;
    RecentTables::add(fname);
    const bool details = Log->isVerbose();
    // The pane keeps its last lines only; the log file takes them all.
    const int lineMessages = Log->isWritingToFile() ? -1 : Log->maxLines();
    // Choices made in widgets are read here, on the window's thread, and captured by value. A
    // change made during the load counts from the next one.
    const TextEncoding encoding = reading->encoding();
    const QChar separator = reading->separator();
    const QString path = aliasesPath();
    const QString reloadKeys = reloadAction->shortcut().toString(QKeySequence::NativeText);
    // Shared by both functions: the first fills it on the worker's thread, and the second reads it
    // once the first is done.
    const auto outcome = std::make_shared<Outcome>();
    outcome->heading = tr("=== Load %1").arg(nativePath(fname));
    worker.run([this, fname, details, lineMessages, encoding, separator, path, reloadKeys, outcome] {
        progressStage = int(Conversion::Stage::Reading);
        progressPercent = -1;
        QElapsedTimer timer;
        timer.start();
        core.setRuleDetails(details);
        core.setLineMessages(lineMessages);
        core.setEncoding(encoding);
        core.setSeparator(separator);
        // Emptied before the load, so that after a failure no lines of an earlier table are left
        // to compare.
        loadedTable = std::make_shared<AliasTable>();
        const bool ok = core.load(fname);
        const qint64 ms = timer.elapsed();
        outcome->messages = core.takeMessages();
        if (!ok) {
            outcome->tone = Tone::Error;
            outcome->summary = tr("%1 was not loaded; nothing can be written until a load succeeds.").arg(nativePath(fname));
            return;
        }
        if (!core.canWrite()) {
            outcome->tone = Tone::Error;
            outcome->separatorGuess = core.guessedSeparator();
            outcome->summary = tr("%1 gave no alias line, so \"Make Aliases\" has nothing to write.").arg(nativePath(fname));
            if (!outcome->separatorGuess.isNull())
                outcome->summary += QLatin1Char(' ')
                        + tr("It looks separated by \"%1\": choose that separator and load it again (%2).")
                                  .arg(ReadingChoice::nameOf(outcome->separatorGuess), reloadKeys);
            return;
        }
        outcome->tone = core.warningCount() > 0 ? Tone::Attention : Tone::Summary;
        outcome->summary = loadSummary(fname, ms);
        // Taken in the same job, so that "Make Aliases" can ask or write at once as long as the
        // preview still holds.
        outcome->preview = ChangePreview::of(core, path);
        timer.restart();
        // Made before the preview's messages are added below, so that its warnings are those of
        // the load alone.
        loadedTable = std::make_shared<AliasTable>(AliasTable::of(core, outcome->messages));
        // The compared table is a new object. loadedTable stays uncompared, as the base for each
        // later comparison with the file.
        outcome->table = std::make_shared<AliasTable>(loadedTable->comparedWith(*outcome->preview));
        qCDebug(lcTiming, "alias table of %d rows: %lld ms", outcome->table->size(), timer.elapsed());
        outcome->messages += outcome->preview->messages();
    }, [this, fname, outcome] {
        // After a failed load this is unset, which drops the preview of the table before.
        preview = outcome->preview;
        setWindowTitle(tr("%1 - Quillet").arg(QFileInfo(fname).fileName()));
        // The watch moves only now that the load is over. Until then lastTable and the watched
        // path differ, and tableChangedOnDisk() ignores changes to the old table. An empty path
        // stands for a table that is no longer a file.
        tableWatcher.watch(QFileInfo(fname).isFile() ? fname : QString());
        showTable(outcome->table);
        showTab(outcome->table != nullptr);
        showOutcome(*outcome);
        if (!outcome->separatorGuess.isNull())
            offerSeparator(outcome->separatorGuess);
    });
    updateActions();
}

void Body::confirmAndWrite()
{
    if (worker.isBusy() || !core.canWrite())
        return;
    const QString path = aliasesPath();
    // The preview answers for the file it looked at; if it still holds for this path, no second
    // look is needed.
    if (preview && preview->holdsFor(path)) {
        writeUnlessDeclined(*preview);
        return;
    }
    // The file changed since the load, or another folder is current: look again.
    const auto fresh = std::make_shared<ChangePreview>();
    // A shared slot for a pointer: the first function sets the table in it, the second takes it
    // out.
    const auto table = std::make_shared<std::shared_ptr<const AliasTable>>();
    worker.run([this, path, fresh, table] {
        progressStage = int(Conversion::Stage::Comparing);
        progressPercent = -1;
        *fresh = ChangePreview::of(core, path);
        *table = std::make_shared<AliasTable>(loadedTable->comparedWith(*fresh));
    }, [this, fresh, table] {
        preview = *fresh;
        showTable(*table);
        writeUnlessDeclined(*fresh);
    });
    updateActions();
}

void Body::writeUnlessDeclined(const ChangePreview &asked)
{
    // Nothing would be lost, so the write goes ahead without a question.
    if (!asked.losesAliases()) {
        makeAliases();
        return;
    }
    // While this is set, tableChangedOnDisk() puts reloads off, so the rows can't change under the
    // question.
    asking = new ConfirmWrite(asked.question(), aliasModel, this);
    asking->setAttribute(Qt::WA_DeleteOnClose);
    // Copied, since open() returns at once and the preview passed in may be gone by the time of
    // the answer.
    const QString target = asked.target;
    connect(asking, &QDialog::finished, this, [this, target](int result) {
        if (result == QDialog::Accepted) {
            makeAliases();
        } else {
            Log->logAll({ tr("Nothing was written; %1 is as it was.").arg(nativePath(target)) },
                        [](int) { return formatOf(Tone::Note); });
            emit done();
        }
        // A reload waited for the answer; it runs after the write.
        asking = nullptr;
        // After an accepted question the write is already with the worker; reloadIfPending() then
        // finds it busy and leaves the reload to its idle signal.
        QTimer::singleShot(0, this, &Body::reloadIfPending);
    });
    asking->open();
}

void Body::offerSeparator(QChar separator)
{
    const QString name = ReadingChoice::nameOf(separator);
    auto box = new QMessageBox(QMessageBox::Question, tr("Quillet"),
                               tr("%1 gave no alias line. It looks separated by \"%2\" rather than \"%3\".")
                                       .arg(nativePath(lastTable), name, ReadingChoice::nameOf(reading->separator())),
                               QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("SeparatorOffer"));
    QPushButton *again = box->addButton(tr("&Load again with \"%1\"").arg(name), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(again);
    box->setEscapeButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Cancel, Escape or closing the box leaves the separator as it was. Otherwise it is set before
    // reload(), because csvFileSelected() reads it from there.
    connect(box, &QDialog::finished, this, [this, box, again, separator] {
        if (box->clickedButton() != again)
            return;
        reading->chooseSeparator(separator);
        reload();
    });
    box->open();
}

void Body::makeAliases()
{
    const QString path = aliasesPath();
    const auto outcome = std::make_shared<Outcome>();
    outcome->heading = tr("=== Make Aliases: %1").arg(nativePath(path));
    worker.run([this, path, outcome] {
        progressStage = int(Conversion::Stage::Writing);
        progressPercent = -1;
        QElapsedTimer timer;
        timer.start();
        const bool ok = core.makeAliases(path);
        const qint64 ms = timer.elapsed();
        outcome->messages = core.takeMessages();
        if (!ok) {
            outcome->tone = Tone::Error;
            // The error becomes the closing line and leaves the messages, so that the log doesn't
            // give it twice.
            outcome->summary = takeError(outcome->messages);
            return;
        }
        // Asked first, since a file left alone wasn't written at all. The three texts use the same
        // four placeholders, so the single arg() call below fits each.
        if (core.fileLeftAsItWas())
            outcome->summary = tr("Left %1 as it was, since it already holds these lines: lines %2 below the header, aliases %3, time %4");
        else if (saysUnchanged(outcome->messages))
            outcome->summary = tr("Wrote %1, its aliases unchanged: lines %2 below the header, aliases %3, time %4");
        else
            outcome->summary = tr("Wrote %1: lines %2 below the header, aliases %3, time %4");
        // All four are filled in by one call, so a path that itself holds "%2" stays as it is;
        // chained calls would replace it.
        outcome->summary = outcome->summary.arg(nativePath(path), QString::number(core.lineCount()),
                                                QString::number(core.aliasCount()), duration(ms));
        // The table then shows the file as it now is.
        outcome->preview = ChangePreview::of(core, path);
        outcome->table = std::make_shared<AliasTable>(loadedTable->comparedWith(*outcome->preview));
    }, [this, outcome] {
        // The file is another now.
        preview = outcome->preview;
        if (outcome->table)
            showTable(outcome->table);
        else
            showTab(false);
        showOutcome(*outcome);
    });
    updateActions();
}

void Body::setEncoding(const TextEncoding &encoding)
{
    // Counts from the next load; one already running has its own copy.
    reading->setEncoding(encoding);
}

void Body::setSeparator(QChar separator)
{
    reading->setSeparator(separator);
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

// The heading, the messages and the closing line in one batch. Details
// only with "Verbose"; the closing line's colour tells how the run ended.
void Body::showOutcome(const Outcome &outcome)
{
    QElapsedTimer timer;
    timer.start();
    const bool verbose = Log->isVerbose();
    // Pointers into the outcome's messages, good for this call only; they spare copying the
    // messages of a large table.
    QVector<const Message *> shown;
    shown.reserve(outcome.messages.size());
    for (const Message &message : outcome.messages) {
        if (verbose || !isVerboseOnly(message))
            shown.append(&message);
    }
    QStringList texts;
    texts.reserve(shown.size() + 2);
    texts.append(outcome.heading);
    for (const Message *message : qAsConst(shown))
        texts.append(textOf(*message));
    texts.append(prefixOf(outcome.tone) + outcome.summary);
    const Tone lastTone = outcome.tone;
    Log->logAll(texts, [&shown, lastTone](int i) {
        if (i == 0)
            return formatOf(Tone::Heading);
        return formatOf(i <= shown.size() ? toneOf(*shown.at(i - 1)) : lastTone);
    });
    qCDebug(lcTiming, "log %d messages: %lld ms", int(texts.size()), timer.elapsed());
    updateHint();
    emit done();
}

void Body::showProgress()
{
    // Once shown, it stays for the work queued after.
    if (!Progress->isVisible() && jobClock.elapsed() < progressDelayMs)
        return;
    const QString stage = stageName(Conversion::Stage(progressStage.load()));
    const int percent = progressPercent;
    if (percent < 0) {
        // A range from 0 to 0 makes the bar show that it is busy, without a share done.
        Progress->setRange(0, 0);
        Progress->setFormat(stage);
    } else {
        Progress->setRange(0, 100);
        Progress->setValue(percent);
        // Only the stage is filled in here: arg() leaves "%p" alone, and the progress bar puts its
        // percentage there.
        Progress->setFormat(tr("%1: %p%").arg(stage));
    }
    Progress->show();
}

void Body::closeEvent(QCloseEvent *event)
{
    // The window goes only once the work that changes files is done.
    if (worker.isBusy()) {
        // Says it once, however often the user tries to close meanwhile.
        if (!closeWhenIdle)
            Log->logAll({ tr("Closing when the current work is done.") },
                        [](int) { return formatOf(Tone::Note); });
        closeWhenIdle = true;
        event->ignore();
        return;
    }
    // Saved only when the window really closes, not at an attempt that was put off.
    QSettings().setValue(geometryKey, saveGeometry());
    event->accept();
}

// Why a drag can't be dropped here; empty when it can.
QString Body::dropProblem(const QMimeData *mime) const
{
    if (worker.isBusy())
        return tr("Busy: drop the table again once the current work is done.");
    if (droppedFile(mime).isEmpty())
        return tr("Only one local file can be dropped here.");
    return QString();
}

void Body::dragEnterEvent(QDragEnterEvent *event)
{
    // Taken either way, so that the window hears when the drag leaves.
    event->accept();
    const QString problem = dropProblem(event->mimeData());
    if (problem.isEmpty()) {
        event->setDropAction(event->proposedAction());
        Target->setText(tr("Drop to load %1").arg(nativePath(droppedFile(event->mimeData()))));
    } else {
        event->setDropAction(Qt::IgnoreAction);
        Target->setText(problem);
    }
    Log->setDropHighlight(problem.isEmpty());
}

void Body::dragMoveEvent(QDragMoveEvent *event)
{
    // Asked again at each move, since a job may start or end while the drag is over the window.
    if (dropProblem(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void Body::dragLeaveEvent(QDragLeaveEvent *event)
{
    QFrame::dragLeaveEvent(event);
    Log->setDropHighlight(false);
    showTarget();
}

void Body::dropEvent(QDropEvent *event)
{
    // A drop is not followed by a leave event, so the highlight and the target's text are put back
    // here as well.
    Log->setDropHighlight(false);
    showTarget();
    // Checked once more: a reload may have started since the drag came in, and core then belongs
    // to the worker.
    if (!dropProblem(event->mimeData()).isEmpty())
        return;
    event->acceptProposedAction();
    csvFileSelected(droppedFile(event->mimeData()));
}
