#include "window/logarea.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

const QString stampFormat = QStringLiteral("yy/MM/dd hh:mm:ss.zzz: ");

// Formatting a date costs far more than reading the clock, so a batch
// formats each millisecond once.
class Stamper
{
public:
    const QString &now()
    {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        if (ms != lastMs) {
            lastMs = ms;
            stamp = QDateTime::fromMSecsSinceEpoch(ms).toString(stampFormat);
        }
        return stamp;
    }

private:
    qint64 lastMs = -1;
    QString stamp;
};

bool openLogFile(QFile &file)
{
    // An empty name would make QFile warn; it is simply not usable.
    return !file.fileName().isEmpty() && file.open(QIODevice::Append | QIODevice::Text);
}

} // namespace

LogArea::LogArea(QWidget *parent, int maxLines)
    : QFrame(parent)
{
    setupUi(this);
    const QString name = QStringLiteral("log-%1.dat")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd-hhmmss")));
    LogFileName->setText(QFileInfo(QDir(QDir::currentPath()), name).absoluteFilePath());
    setMaxLines(maxLines);
}

LogArea::~LogArea() = default;

int LogArea::maxLines() const
{
    return LogDisp->document()->maximumBlockCount();
}

void LogArea::setMaxLines(int maxLines)
{
    LogDisp->document()->setMaximumBlockCount(maxLines);
}

void LogArea::log(const QString &msg, const QColor c)
{
    const QString line = QDateTime::currentDateTime().toString(stampFormat) + msg;
    display(line, c);
    if (IsWriteTo->isChecked())
        appendToLogFile(line);
}

void LogArea::vlog(const QString &msg, const QColor c)
{
    if (Verbose->isChecked())
        log(msg, c);
}

void LogArea::logAll(const QStringList &msgs,
                     const std::function<QColor(int)> &colourOf)
{
    // Walk back from the newest message: once the later ones fill the
    // display, the earlier ones and the old text would only be dropped again.
    const int limit = maxLines();
    int firstShown = 0;
    if (limit > 0) {
        int blocks = 1; // the empty block after the last line end
        for (int i = msgs.size() - 1; i >= 0; --i) {
            blocks += msgs.at(i).count(QLatin1Char('\n')) + 1;
            if (blocks > limit) {
                firstShown = i;
                break;
            }
        }
    }

    QFile file(LogFileName->text());
    const bool toFile = IsWriteTo->isChecked() && openLogFile(file);
    QTextStream out(&file);

    QStringList shown;
    Stamper stamper;
    for (int i = 0; i < msgs.size(); ++i) {
        const QString line = stamper.now() + msgs.at(i);
        if (toFile)
            out << line << '\n';
        if (i >= firstShown)
            shown.append(line);
    }

    // Dropping the top block re-lays out the whole document, so the limit
    // is lifted while inserting and the surplus goes in one cut at the end.
    // The skipped messages would have left the cursor at the end.
    if (firstShown > 0)
        LogDisp->moveCursor(QTextCursor::End);
    QTextDocument *document = LogDisp->document();
    document->setMaximumBlockCount(0);
    for (int i = 0; i < shown.size(); ++i)
        display(shown.at(i), colourOf(firstShown + i));
    document->setMaximumBlockCount(limit);
}

void LogArea::display(const QString &line, const QColor &c)
{
    LogDisp->setTextColor(c);
    LogDisp->insertPlainText(line + QLatin1Char('\n'));
    LogDisp->moveCursor(QTextCursor::End);
}

void LogArea::appendToLogFile(const QString &line)
{
    // Opened and closed per message: the file is complete after each one.
    QFile file(LogFileName->text());
    if (!openLogFile(file))
        return;
    QTextStream out(&file);
    out << line << '\n';
}
