#ifndef LOGVIEW_H
#define LOGVIEW_H

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QVector>

// The display of the log pane: read-only, one line of text per line on
// screen in a fixed-width font (long lines scroll sideways), new lines
// always at the end whatever the user has clicked or selected, and the view
// following the end unless the user has scrolled up to read, however the
// pane's size changes. Ctrl+Home and Ctrl+End go to the first and the last
// line.
class LogView : public QPlainTextEdit
{
    Q_OBJECT

public:
    // A line whose format has this property set is a message, broken at
    // word boundaries into lines that fit the pane; other lines (the
    // aliases lines) stay one line each.
    static constexpr int WrapProperty = QTextFormat::UserProperty + 1;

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

    // Marks the pane as the place a dragged file would land.
    void setDropHighlight(bool on);
    bool isFollowingTheEnd() const { return following; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // How many columns a wrapped message may take after the stamp.
    int wrapColumns() const;

    QTextCharFormat stampFormat;
    int indentColumns = 0;
    int preferredColumns = 80;
    int preferredLines = 24;
    bool following = true;
};

#endif // LOGVIEW_H
