#ifndef DELIVERYTARGETS_H
#define DELIVERYTARGETS_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the mail system's local delivery agent does with mail to an alias:
// it reads the stored value as a list of addresses, where a comma, a
// semicolon or a blank between two words starts a new one, a comment goes,
// and of "Name <address>" only the address counts; each address, its
// quotes and backslashes resolved, is then a command ("|..."), a file
// ("/..."), an include (":include:...", letter case aside) or an address
// to forward to. Each target comes as its kind and text:
//
//     "|/usr/bin/vacation -a ann ann", bob   gives
//         command:/usr/bin/vacation -a ann ann, address:bob
//     |/usr/bin/vacation -a ann ann          gives
//         command:/usr/bin/vacation, address:-a, address:ann, address:ann
//     "Smith, John" <js@x.org> (Smith)       gives  address:js@x.org
QStringList deliveryTargets(const QByteArray &value);
QStringList deliveryTargets(const QString &value);

// Whether deliveryTargets(value) equals deliveryTargets(other), found
// without making the lists.
bool sameDeliveryTargets(const QString &value, const QString &other);
bool sameDeliveryTargets(const QByteArray &value, const QByteArray &other);

// A target as a member would name it, for messages: command:cmd gives
// |cmd, include:/path gives :include:/path, address:bob gives bob.
QString targetAsMember(const QString &target);
// The same, added to the end of to.
void appendTargetAsMember(QString *to, QStringView target);

#endif // DELIVERYTARGETS_H
