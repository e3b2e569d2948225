#ifndef BODY_H
#define BODY_H

#include "core/conversion.h"
#include "ui_body.h"
#include "window/aliastable.h"
#include "window/busycursor.h"
#include "window/changepreview.h"
#include "window/logstyle.h"
#include "window/readingchoice.h"
#include "window/tablewatcher.h"
#include "window/worker.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

class AliasFilter;
class AliasModel;
class ConfirmWrite;
class QAction;
class QFileDialog;
class QMenu;

// The main window: "Load Table…" and "Make Aliases" drive a conversion.
// Its aliases show in a table, with what a write would do to each in the
// aliases file; its messages in the log pane. Loads and writes run off the
// GUI thread, one at a time, with the buttons off until they end; one that
// takes a while shows its stage and progress. A write that would remove or
// change aliases is asked about first, with those aliases listed. A table
// saved again on disk is loaded again.
class Body : public QFrame, private Ui_Body
{
    Q_OBJECT

public:
    explicit Body(QWidget *parent = nullptr);
    ~Body() override;

    // The conversion behind the window; only while it is not busy.
    const Conversion &conversion() const { return core; }
    bool isBusy() const { return worker.isBusy(); }
    // How the next loads read tables, as the command line says (none: the
    // locale's encoding); the user's own choice stays remembered.
    void setEncoding(const TextEncoding &encoding);
    void setSeparator(QChar separator);
    // The file "Make Aliases" writes.
    static QString aliasesPath();

signals:
    void log(const QString &msg, const QColor c = Qt::black);
    void finishing();
    // A load or a write has ended and the pane shows its messages; or a
    // write was asked about and declined.
    void done();

public slots:
    // Loads (or writes) after whatever load or write is under way.
    void csvFileSelected(const QString &fname);
    // Writes at once, without asking.
    void makeAliases();
    // Writes, after asking when the write would remove or change aliases
    // of the old file: what "Make Aliases" does.
    void confirmAndWrite();
    void reload();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // What one load or write gave, handed from the worker to the window.
    struct Outcome
    {
        QString heading;
        Messages messages;
        QString summary;
        Tone tone = Tone::Summary;
        std::optional<ChangePreview> preview;
        std::shared_ptr<const AliasTable> table;
        QChar separatorGuess;
    };

    QAction *addShortcut(const QKeySequence &keys);
    void setUpDialog();
    void setUpActions();
    void setUpProgress();
    void restoreSettings();
    void fitToScreen();
    void updateActions();
    void updateHint();
    void showTarget();
    void fillRecentMenu();
    void setUpAliasView();
    void showCounts();
    void showTable(const std::shared_ptr<const AliasTable> &table);
    void showTab(bool ok);
    void tableChangedOnDisk();
    void reloadIfPending();
    void showProgress();
    void showOutcome(const Outcome &outcome);
    void writeUnlessDeclined(const ChangePreview &preview);
    void offerSeparator(QChar separator);
    QString loadSummary(const QString &fname, qint64 ms) const;
    QString dropProblem(const QMimeData *mime) const;

    QFileDialog *fileDialog = nullptr;
    QMenu *recentMenu = nullptr;
    QAction *loadAction = nullptr;
    QAction *makeAction = nullptr;
    QAction *reloadAction = nullptr;
    AliasModel *aliasModel = nullptr;
    AliasFilter *aliasFilter = nullptr;
    QTimer filterTimer;
    TableWatcher tableWatcher;
    // A table changed on disk while the window was busy or asking.
    bool reloadPending = false;
    QPointer<ConfirmWrite> asking;
    int chosenTab = 0; // the view the user picked last
    QString lastTable;
    bool closeWhenIdle = false;
    bool sizeRestored = false;
    bool shownOnce = false;
    std::optional<ReadingChoice> reading; // once the form is set up
    // What a write would change, from the last load or the last question.
    std::optional<ChangePreview> preview;

    QTimer progressTimer;
    QElapsedTimer jobClock;
    std::optional<BusyCursor> busyCursor;
    std::atomic<int> progressStage{ 0 };
    std::atomic<int> progressPercent{ -1 };

    // Last, so that they go first: the worker waits for the work that uses
    // the rest. The aliases of the last load are the worker's as the
    // conversion is; the window shows copies.
    Conversion core;
    std::shared_ptr<const AliasTable> loadedTable = std::make_shared<AliasTable>();
    Worker worker;
};

#endif // BODY_H
