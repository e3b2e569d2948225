#ifndef LOGAREA_H
#define LOGAREA_H

#include "ui_logarea.h"

#include <QColor>
#include <QFrame>

#include <functional>

// The message pane: each message becomes one time-stamped, coloured line
// of the display, which keeps at most maxLines blocks, and is appended to
// the log file while "Write To" is ticked.
class LogArea : public QFrame, private Ui_LogArea
{
    Q_OBJECT

public:
    explicit LogArea(QWidget *parent = nullptr, int maxLines = 0);
    ~LogArea() override;

    int maxLines() const;
    void setMaxLines(int maxLines);

    // Logs many messages at once, ending exactly as one log() call per
    // message would, but showing only those that stay on the display and
    // opening the log file once. colourOf is asked, by index, only for shown messages.
    void logAll(const QStringList &msgs,
                const std::function<QColor(int)> &colourOf);

public slots:
    void log(const QString &msg, const QColor c = Qt::black);
    void vlog(const QString &msg, const QColor c = Qt::black);

private:
    void display(const QString &line, const QColor &c);
    void appendToLogFile(const QString &line);
};

#endif // LOGAREA_H
