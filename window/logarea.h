#ifndef LOGAREA_H
#define LOGAREA_H

#include "ui_logarea.h"

#include <QColor>
#include <QFrame>
#include <QTextCharFormat>

#include <functional>

// The message pane: each message becomes a line of the display, which keeps
// at most maxLines lines, and is appended to the log file while "Write To"
// is ticked. The display stamps each batch of messages with the time once;
// the log file, plain text, stamps every line with the date and time.
class LogArea : public QFrame, private Ui_LogArea
{
    Q_OBJECT

public:
    explicit LogArea(QWidget *parent = nullptr, int maxLines = 0);
    ~LogArea() override;

    int maxLines() const;
    void setMaxLines(int maxLines);

    // Whether "Verbose" is ticked: callers show their details only then.
    bool isVerbose() const;
    // Whether messages also go to the log file.
    bool isWritingToFile() const;

    // Takes "Verbose", "Write To" and the log file's folder (or its name,
    // when the user gave one of their own) from settings, and keeps them
    // there as they change.
    void useSettings();

    // What the empty pane says.
    void setHint(const QString &text);
    // Marks the pane as the place a dragged file would land.
    void setDropHighlight(bool on);

    // Logs many messages as one batch: one stamp on the display, the log
    // file opened once, and only the messages that stay on the display
    // inserted. formatOf is asked, by index, only for those.
    void logAll(const QStringList &msgs,
                const std::function<QTextCharFormat(int)> &formatOf);

public slots:
    void log(const QString &msg, const QColor c = Qt::black);
    void vlog(const QString &msg, const QColor c = Qt::black);

private:
    int firstShown(const QStringList &msgs) const;
    void checkLogFile();
    QString logFileProblem(const QString &reason);

    // Whether the display already shows that the log file failed, and its name.
    bool logFileFailed = false;
    QString failedLogFile;
};

#endif // LOGAREA_H
