#ifndef DELIVERYTARGETS_H
#define DELIVERYTARGETS_H

#include "core/aliases/deliverytarget.h"

#include <QByteArray>
#include <QString>

// How Postfix reads a stored value; the rest of the core asks MailSystem.
//
// What the mail system's local delivery agent does with mail to an alias:
// it reads the stored value as a list of addresses, where a comma, a
// semicolon or a blank between two words starts a new one, a comment goes,
// and of "Name <address>" only the address counts; each address, its
// quotes and backslashes resolved, is then a command ("|..."), a file
// ("/..."), an include (":include:...", letter case aside) or an address
// to forward to:
//
//     "|/usr/bin/vacation -a ann ann", bob   gives
//         the command /usr/bin/vacation -a ann ann, the address bob
//     |/usr/bin/vacation -a ann ann          gives
//         the command /usr/bin/vacation, the addresses -a, ann and ann
//     "Smith, John" <js@x.org> (Smith)       gives  the address js@x.org
DeliveryTargets deliveryTargets(const QByteArray &value);
DeliveryTargets deliveryTargets(const QString &value);

// Whether deliveryTargets(value) equals deliveryTargets(other), found
// without making the lists.
bool sameDeliveryTargets(const QString &value, const QString &other);
bool sameDeliveryTargets(const QByteArray &value, const QByteArray &other);

#endif // DELIVERYTARGETS_H
