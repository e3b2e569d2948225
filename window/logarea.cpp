/*
 * Sends messages to the display and, while "Write To" is ticked, to a log file. log() and vlog()
 * both end in logAll(), which writes the whole batch to the file but passes the view only the
 * messages that firstShown() expects to stay. logAll() and checkLogFile() share logFileFailed and
 * failedLogFile, so that a log file that can't be opened is reported once and not with every
 * batch. Settings play no part until useSettings() is called.
 */
#include "window/logarea.h"
#include "window/logstyle.h"
#include "core/printable.h"
#include "core/files/safeappend.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>

namespace {

const QString fileStampFormat = QStringLiteral("yy/MM/dd hh:mm:ss.zzz: ");
const QString displayStampFormat = QStringLiteral("hh:mm:ss ");
// The length of a stamp in displayStampFormat: eight characters of time and a blank make 9. Change
// both together, or continued lines no longer line up.
const int displayStampWidth = 9;

const QString verboseKey = QStringLiteral("log/verbose");
const QString writeToKey = QStringLiteral("log/writeTo");
const QString logFileKey = QStringLiteral("log/file");

// useSettings() recognises these names by a pattern of its own, which has to follow any change to
// the format here.
QString stampedLogFileName()
{
    return QStringLiteral("log-%1.dat").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd-hhmmss")));
}

// Formatting a date costs far more than reading the clock, so a batch
// formats each millisecond once.
class Stamper
{
public:
    const QString &now()
    {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        // lastMs starts at -1, which no present clock reading equals, so the first call always
        // formats.
        if (ms != lastMs) {
            lastMs = ms;
            stamp = QDateTime::fromMSecsSinceEpoch(ms).toString(fileStampFormat);
        }
        return stamp;
    }

private:
    qint64 lastMs = -1;
    QString stamp;
};

} // namespace

LogArea::LogArea(QWidget *parent, int maxLines)
    : QFrame(parent)
{
    setupUi(this);
    LogFileName->setText(QFileInfo(QDir(QDir::currentPath()), stampedLogFileName()).absoluteFilePath());
    setMaxLines(maxLines);
    // A typical aliases line after the stamp, and a screenful of them.
    LogDisp->setTextIndent(displayStampWidth);
    LogDisp->setPreferredSize(displayStampWidth + 100, 30);
    // Connected in the constructor, so a tick restored by useSettings() has the log file checked
    // too.
    connect(IsWriteTo, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            checkLogFile();
    });
}

LogArea::~LogArea() = default;

void LogArea::useSettings()
{
    const QSettings settings;
    Verbose->setChecked(settings.value(verboseKey, false).toBool());
    const QString file = settings.value(logFileKey).toString();
    if (!file.isEmpty()) {
        // Each run has a log file of its own, in the folder of the last one,
        // unless the user named one.
        const QFileInfo info(file);
        const QRegularExpression stamped(QStringLiteral("^log-\\d{6}-\\d{6}\\.dat$"));
        LogFileName->setText(stamped.match(info.fileName()).hasMatch()
                                     ? QFileInfo(info.dir(), stampedLogFileName()).absoluteFilePath()
                                     : file);
    }
    // Set after the file name, because ticking the box runs checkLogFile() on the name in the
    // field.
    IsWriteTo->setChecked(settings.value(writeToKey, false).toBool());

    // These connections come after the values are restored, so restoring does not write them back.
    // The name may have a new stamp by then and is stored explicitly at the end.
    const auto keep = [](const QString &key, const QVariant &value) { QSettings().setValue(key, value); };
    connect(Verbose, &QCheckBox::toggled, this, [keep](bool on) { keep(verboseKey, on); });
    connect(IsWriteTo, &QCheckBox::toggled, this, [keep](bool on) { keep(writeToKey, on); });
    connect(LogFileName, &QLineEdit::textChanged, this, [keep](const QString &name) { keep(logFileKey, name); });
    keep(logFileKey, LogFileName->text());
}

void LogArea::setHint(const QString &text)
{
    LogDisp->setPlaceholderText(text);
}

void LogArea::setDropHighlight(bool on)
{
    LogDisp->setDropHighlight(on);
}

int LogArea::maxLines() const
{
    return LogDisp->maximumBlockCount();
}

void LogArea::setMaxLines(int maxLines)
{
    LogDisp->setMaximumBlockCount(maxLines);
}

bool LogArea::isVerbose() const
{
    return Verbose->isChecked();
}

bool LogArea::isWritingToFile() const
{
    return IsWriteTo->isChecked();
}

void LogArea::log(const QString &msg, const QColor c)
{
    QTextCharFormat format;
    format.setForeground(c);
    logAll({ msg }, [&format](int) { return format; });
}

void LogArea::vlog(const QString &msg, const QColor c)
{
    if (Verbose->isChecked())
        log(msg, c);
}

void LogArea::logAll(const QStringList &msgs,
                     const std::function<QTextCharFormat(int)> &formatOf)
{
    const QString name = LogFileName->text();
    QFile file;
    // An empty batch does not open the log file.
    const bool toFile = IsWriteTo->isChecked() && !msgs.isEmpty();
    const QString reason = toFile ? openToAppend(file, name) : QString();
    const bool fileOpen = toFile && reason.isEmpty();
    // Declared after file, so it is destroyed first and flushes its text while the file is still
    // open.
    QTextStream out(&file);

    const int shownFrom = firstShown(msgs);
    const QString blank(displayStampWidth, QLatin1Char(' '));
    QString stamp = QTime::currentTime().toString(displayStampFormat);
    QVector<LogView::Line> lines;
    Stamper stamper;
    for (int i = 0; i < msgs.size(); ++i) {
        const QString &msg = msgs.at(i);
        if (fileOpen)
            out << stamper.now() << msg << '\n';
        // Messages too old for the display have gone to the file by now; skipping them here saves
        // splitting and formatting them.
        if (i < shownFrom)
            continue;
        const QTextCharFormat format = formatOf(i);
        for (const QString &part : msg.split(QLatin1Char('\n'))) {
            lines.append(LogView::Line{ stamp, part, format });
            // Only the first line of the batch carries the time. The messages "a\nb" and "c" show
            // the time before a, and blanks of the same width before b and c.
            stamp = blank;
        }
    }

    if (fileOpen) {
        logFileFailed = false;
    } else if (toFile && !(logFileFailed && name == failedLogFile)) {
        logFileFailed = true;
        failedLogFile = name;
        // The "::" is needed because the parameter formatOf hides the function from logstyle.h.
        lines.append(LogView::Line{ stamp, logFileProblem(reason), ::formatOf(Tone::Error) });
    }
    LogDisp->appendLines(lines);
}

// Walks back from the newest message: once the later ones fill the
// display, the earlier ones would only be dropped again.
int LogArea::firstShown(const QStringList &msgs) const
{
    const int limit = maxLines();
    // A limit of 0 means that the display keeps everything, so every message is shown.
    if (limit <= 0)
        return 0;
    int blocks = 0;
    for (int i = msgs.size() - 1; i >= 0; --i) {
        blocks += msgs.at(i).count(QLatin1Char('\n')) + 1;
        // With a limit of 3 and messages of 1, 2 and 2 lines, the walk counts 2, then 4, and
        // returns index 1. The view cuts the surplus line itself. Wrapping can only add lines, so
        // no message that would stay is left out.
        if (blocks >= limit)
            return i;
    }
    return 0;
}

// Ticking "Write To" tells at once whether the log file can be written.
void LogArea::checkLogFile()
{
    // Opened only as a trial; the file closes when this method returns.
    QFile file;
    const QString reason = openToAppend(file, LogFileName->text());
    logFileFailed = !reason.isEmpty();
    if (!logFileFailed)
        return;
    // Remembered so that logAll() does not report the same file again.
    failedLogFile = LogFileName->text();
    const QString stamp = QTime::currentTime().toString(displayStampFormat);
    LogDisp->appendLines({ LogView::Line{ stamp, logFileProblem(reason), ::formatOf(Tone::Error) } });
}

QString LogArea::logFileProblem(const QString &reason)
{
    return prefixOf(Tone::Error)
            + tr("Can't write the log file \"%1\": %2. Messages are shown here only.")
                      .arg(printable(QDir::toNativeSeparators(LogFileName->text())), reason);
}
