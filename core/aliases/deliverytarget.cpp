/*
 * Spells a target the way an alias names it; asMember() is appendAsMember() on an empty string.
 */
#include "core/aliases/deliverytarget.h"

void DeliveryTarget::appendAsMember(QString *to) const
{
    if (kind == Command)
        *to += QLatin1Char('|');
    else if (kind == Include)
        *to += QLatin1String(":include:");
    *to += text;
}

QString DeliveryTarget::asMember() const
{
    QString member;
    appendAsMember(&member);
    return member;
}
