/*
 * Writes a final target as text: ann's mailbox, reached through all and then staff, gives
 * "mailbox", "ann" and "all>staff" with tabs between.
 */
#include "core/delivery/finaltarget.h"

QString FinalTarget::kindName(Kind kind)
{
    switch (kind) {
    case Mailbox: return QStringLiteral("mailbox");
    case Address: return QStringLiteral("address");
    case Command: return QStringLiteral("command");
    case File: return QStringLiteral("file");
    case Bounce: return QStringLiteral("bounce");
    case Discarded: return QStringLiteral("discarded");
    }
    return QString();
}

QString FinalTarget::line() const
{
    return kindName(kind) + QLatin1Char('\t') + text + QLatin1Char('\t') + via.join(QLatin1Char('>'));
}
