#ifndef BODY_H
#define BODY_H

#include "core/conversion.h"
#include "ui_body.h"
#include "window/busycursor.h"
#include "window/worker.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFrame>
#include <QTimer>

#include <atomic>
#include <optional>

class QAction;
class QFileDialog;

// The main window: "Load CSV" and "Make Aliases" drive a conversion, whose
// messages the log pane shows. Loads and writes run off the GUI thread, one
// at a time, with the buttons off until they end; one that takes a while
// shows its stage and progress.
class Body : public QFrame, private Ui_Body
{
    Q_OBJECT

public:
    explicit Body(QWidget *parent = nullptr);
    ~Body() override;

    // The conversion behind the window; only while it is not busy.
    const Conversion &conversion() const { return core; }
    bool isBusy() const { return worker.isBusy(); }
    // How tables are read (none: the locale's encoding); while not busy.
    void setReading(const TextEncoding &encoding, QChar separator);

signals:
    void log(const QString &msg, const QColor c = Qt::black);
    void finishing();
    // A load or a write has ended and the pane shows its messages.
    void done();

public slots:
    // Loads (or writes) after whatever load or write is under way.
    void csvFileSelected(const QString &fname);
    void makeAliases();
    void reload();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // What one load or write gave, handed from the worker to the window.
    struct Outcome
    {
        Messages messages;
        QString summary;
        bool ok = false;
    };

    QAction *addShortcut(const QKeySequence &keys);
    void setUpDialog();
    void setUpActions();
    void setUpProgress();
    void restoreSettings();
    void updateActions();
    void showProgress();
    void showOutcome(const Outcome &outcome);
    QString loadSummary(const QString &fname, qint64 ms) const;
    static QString aliasesPath();

    QFileDialog *fileDialog = nullptr;
    QAction *loadAction = nullptr;
    QAction *makeAction = nullptr;
    QAction *reloadAction = nullptr;
    QString lastTable;
    bool closeWhenIdle = false;

    QTimer progressTimer;
    QElapsedTimer jobClock;
    std::optional<BusyCursor> busyCursor;
    std::atomic<int> progressStage{ 0 };
    std::atomic<int> progressPercent{ -1 };

    // Last, so that it goes first: it waits for the work that uses the rest.
    Conversion core;
    Worker worker;
};

#endif // BODY_H
