#include "window/logview.h"

#include <QFontDatabase>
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
}

void LogView::appendLines(const QVector<Line> &lines)
{
    if (lines.isEmpty())
        return;
    QScrollBar *bar = verticalScrollBar();
    const bool following = bar->value() == bar->maximum();

    // A cursor of its own: the user's cursor and selection stay as they are.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    for (const Line &line : lines) {
        if (!document()->isEmpty())
            end.insertBlock();
        end.insertText(line.stamp, stampFormat);
        end.insertText(line.text, line.format);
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

    if (following)
        bar->setValue(bar->maximum());
}

void LogView::setTextIndent(int columns)
{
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
