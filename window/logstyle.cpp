/*
 * Decides how a message looks in the log. toneOf() sorts messages into tones, formatOf() turns a
 * tone into colour and weight, and textOf() adds the prefix that prefixOf() gives for warnings and
 * errors. The functions keep no state.
 */
#include "window/logstyle.h"

#include "window/logview.h"

#include <QCoreApplication>

namespace {

bool isPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        // 0x7f still passes and 0x80 does not. Characters stored as surrogate pairs fail too, as
        // each half lies far above the limit.
        if (c.unicode() == 0 || c.unicode() > 0x7f)
            return false;
    }
    return true;
}

QTextCharFormat coloured(const QColor &colour, bool bold = false)
{
    QTextCharFormat format;
    // LogView breaks long text only where this property is set; the bare format of Tone::Output
    // lacks it, so those lines stay whole.
    format.setProperty(LogView::WrapProperty, true);
    format.setForeground(colour);
    if (bold)
        format.setFontWeight(QFont::Bold);
    return format;
}

} // namespace

QTextCharFormat formatOf(Tone tone)
{
    switch (tone) {
    case Tone::Output:
        return QTextCharFormat();
    case Tone::Marked:
        return coloured(QColor(0x00, 0x4e, 0xc2));
    case Tone::Note:
        return coloured(QColor(0x6e, 0x6e, 0x6e));
    case Tone::Heading:
        return coloured(QColor(0x1f, 0x3b, 0x73), true);
    case Tone::Summary:
        return coloured(QColor(0x1a, 0x73, 0x1a), true);
    case Tone::Attention:
    case Tone::Warning:
        return coloured(QColor(0xb0, 0x58, 0x00), true);
    case Tone::Error:
        return coloured(QColor(0xcc, 0x00, 0x00), true);
    }
    // Reached only by a value outside the enum. With no default case above, compilers can warn
    // when a new tone is not handled.
    return QTextCharFormat();
}

QString prefixOf(Tone tone)
{
    switch (tone) {
    case Tone::Warning:
        return QCoreApplication::translate("LogArea", "Warning: ");
    case Tone::Error:
        return QCoreApplication::translate("LogArea", "Error: ");
    default:
        return QString();
    }
}

Tone toneOf(const Message &message)
{
    switch (message.kind) {
    case Message::Line:
        return isPlainAscii(message.text) ? Tone::Output : Tone::Marked;
    case Message::Info:
    case Message::Detail:
        return Tone::Note;
    case Message::Warning:
        return Tone::Warning;
    case Message::Error:
        return Tone::Error;
    }
    return Tone::Note;
}

QString textOf(const Message &message)
{
    switch (message.kind) {
    case Message::Warning:
        return prefixOf(Tone::Warning) + message.text;
    case Message::Error:
        return prefixOf(Tone::Error) + message.text;
    default:
        return message.text;
    }
}

bool isVerboseOnly(const Message &message)
{
    return message.kind == Message::Detail;
}
