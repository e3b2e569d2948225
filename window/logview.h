#ifndef LOGVIEW_H
#define LOGVIEW_H

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QVector>

// The display of the log pane: read-only, one line of text per line on
// screen in a fixed-width font (long lines scroll sideways), new lines
// always at the end whatever the user has clicked or selected, and the view
// following the end unless the user has scrolled up to read.
class LogView : public QPlainTextEdit
{
    Q_OBJECT

public:
    // One line: a stamp column, then the text in its format.
    struct Line
    {
        QString stamp;
        QString text;
        QTextCharFormat format;
    };

    explicit LogView(QWidget *parent = nullptr);

    // Appends the lines as one edit, so a block limit cuts the top once.
    void appendLines(const QVector<Line> &lines);

    // Where the text starts, in columns after the stamp: tab stops count
    // from there, every 8 columns, so that lines line up as in a file.
    void setTextIndent(int columns);

    // The size that shows this many columns and lines of text.
    void setPreferredSize(int columns, int lines);
    QSize sizeHint() const override;

private:
    QTextCharFormat stampFormat;
    int preferredColumns = 80;
    int preferredLines = 24;
};

#endif // LOGVIEW_H
