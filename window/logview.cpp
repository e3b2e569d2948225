#include "window/logview.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QtMath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QFont fixedFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Not every platform names a fixed font of its own.
    if (!QFontInfo(font).fixedPitch()) {
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::TypeWriter);
    }
    return font;
}

// Breaks text at blanks into pieces of at most columns characters; a word
// longer than that is a piece of its own.
QStringList wrapped(const QString &text, int columns)
{
    QStringList pieces;
    QString piece;
    bool first = true;
    for (const QString &word : text.split(QLatin1Char(' '))) {
        if (!first && !piece.isEmpty() && piece.size() + 1 + word.size() > columns) {
            pieces.append(piece);
            piece = word;
        } else {
            if (!first)
                piece += QLatin1Char(' ');
            piece += word;
        }
        first = false;
    }
    pieces.append(piece);
    return pieces;
}

} // namespace

LogView::LogView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(NoWrap);
    // A dropped file is for the window to load, not text to insert.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);

    setFont(fixedFont());
    setTextIndent(0);
    stampFormat.setForeground(QColor(0x80, 0x80, 0x80));

    // The user's scrolling decides whether the view follows the end; a
    // new range (more lines, or a pane of another size) keeps it there.
    QScrollBar *bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { following = value == bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (following)
            bar->setValue(maximum);
    });
}

void LogView::setDropHighlight(bool on)
{
    setStyleSheet(on ? QStringLiteral("LogView { border: 2px dashed palette(highlight); }") : QString());
}

void LogView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    } else {
        QPlainTextEdit::keyPressEvent(event);
    }
}

int LogView::wrapColumns() const
{
    const int column = QFontMetrics(font()).horizontalAdvance(QLatin1Char(' '));
    const int shown = isVisible() && column > 0 ? viewport()->width() / column - 1 : preferredColumns;
    // A very narrow pane scrolls sideways rather than show a word a line.
    return qMax(60, shown - indentColumns - 2);
}

void LogView::appendLines(const QVector<Line> &lines)
{
    if (lines.isEmpty())
        return;
    QScrollBar *bar = verticalScrollBar();
    const bool follow = following;
    const int columns = wrapColumns();
    // A wrapped message goes on two columns further in than a new line.
    const QString indent(indentColumns + 2, QLatin1Char(' '));

    // A cursor of its own: the user's cursor and selection stay as they are.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    for (const Line &line : lines) {
        if (!document()->isEmpty())
            end.insertBlock();
        end.insertText(line.stamp, stampFormat);
        if (!line.format.boolProperty(WrapProperty) || line.text.size() <= columns) {
            end.insertText(line.text, line.format);
            continue;
        }
        const QStringList pieces = wrapped(line.text, columns);
        end.insertText(pieces.first(), line.format);
        for (int i = 1; i < pieces.size(); ++i) {
            end.insertBlock();
            end.insertText(indent, stampFormat);
            end.insertText(pieces.at(i), line.format);
        }
    }
    // The block limit would cut the top by walking a cursor over every line
    // it drops, laying each of them out first; cut here, inside the edit,
    // where nothing is laid out.
    const int dropped = document()->blockCount() - maximumBlockCount();
    if (maximumBlockCount() > 0 && dropped > 0) {
        QTextCursor top(document());
        top.setPosition(document()->findBlockByNumber(dropped).position(), QTextCursor::KeepAnchor);
        top.removeSelectedText();
    }
    end.endEditBlock();

    if (follow)
        bar->setValue(bar->maximum());
}

void LogView::setTextIndent(int columns)
{
    indentColumns = columns;
    const qreal column = QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '));
    QTextOption option = document()->defaultTextOption();
    QList<QTextOption::Tab> tabs;
    for (int stop = 1; stop <= 64; ++stop)
        tabs.append(QTextOption::Tab((columns + 8 * stop) * column, QTextOption::LeftTab));
    option.setTabs(tabs);
    option.setTabStopDistance(8 * column);
    document()->setDefaultTextOption(option);
}

void LogView::setPreferredSize(int columns, int lines)
{
    preferredColumns = columns;
    preferredLines = lines;
    updateGeometry();
}

QSize LogView::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int margins = 2 * frameWidth() + 2 * qCeil(document()->documentMargin());
    return QSize(metrics.horizontalAdvance(QString(preferredColumns, QLatin1Char('x'))) + margins
                         + verticalScrollBar()->sizeHint().width(),
                 // Lines are as high as the font; its leading can be negative.
                 qMax(metrics.height(), metrics.lineSpacing()) * preferredLines + margins + horizontalScrollBar()->sizeHint().height());
}
