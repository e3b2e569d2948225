#ifndef WINDOWSUPPORT_H
#define WINDOWSUPPORT_H

#include "testsupport.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>

// The log file stamps each line with the date and time.
const QString fileStampPattern = QStringLiteral("\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: ");
// The display stamps the first line of a batch with the time and indents
// the others as far.
const QString displayStampPattern = QStringLiteral("\\d\\d:\\d\\d:\\d\\d ");
const int displayStampWidth = 9;

inline QPlainTextEdit *displayOf(const QWidget &root)
{
    return root.findChild<QPlainTextEdit *>(QStringLiteral("LogDisp"));
}

// Each line of a log display as "look|text": the look is the colour of the
// text after the stamp, with " bold" when bold ("-" for a line with no
// text); a time stamp shows as "<stamp>", an indentation not at all, so
// that displays logged at different times compare equal. Without stamps,
// a stamp is dropped like an indentation.
inline QStringList shownLines(const QPlainTextEdit *display, bool withStamps = true)
{
    QStringList lines;
    const QRegularExpression stamp(QLatin1Char('^') + displayStampPattern);
    for (QTextBlock b = display->document()->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        QString look = QStringLiteral("-");
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() > b.position() + displayStampWidth) {
                const QTextCharFormat format = fragment.charFormat();
                look = format.foreground().color().name();
                if (format.fontWeight() == QFont::Bold)
                    look += QStringLiteral(" bold");
            }
        }
        QString shown = text.mid(displayStampWidth);
        if (withStamps && stamp.match(text).hasMatch())
            shown.prepend(QStringLiteral("<stamp>"));
        else if (!text.startsWith(QString(displayStampWidth, QLatin1Char(' '))) && !stamp.match(text).hasMatch())
            shown = QStringLiteral("<no stamp column>") + text;
        lines.append(look + QLatin1Char('|') + shown);
    }
    return lines;
}

// The lines of shownLines with each message that the display wrapped to
// its width (its later lines indented by two more blanks) as one line.
inline QStringList unwrapped(const QStringList &lines)
{
    QStringList joined;
    for (const QString &line : lines) {
        const int bar = line.indexOf(QLatin1Char('|'));
        if (!joined.isEmpty() && QStringView(line).mid(bar + 1).startsWith(QLatin1String("  ")))
            joined.last() += QLatin1Char(' ') + line.mid(bar + 3);
        else
            joined.append(line);
    }
    return joined;
}

// The window keeps its settings in a folder of the test's own, never in
// the user's.
inline void useTestSettings(const QString &folder)
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    QCoreApplication::setOrganizationName(QStringLiteral("quillet-test"));
    QCoreApplication::setApplicationName(QStringLiteral("quillet-test"));
}

#endif // WINDOWSUPPORT_H
