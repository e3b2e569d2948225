#ifndef POSTFIXDELIVERY_H
#define POSTFIXDELIVERY_H

#include "core/aliases/deliverytarget.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtTest>

// What a running Postfix would deliver mail for each alias to.
struct DeliveryResult
{
    bool ok = false; // Postfix ran and reported on every name
    QString error;   // why not
    // By name: the targets, sorted, each as "command:/usr/bin/x a",
    // "file:/var/mail/a b", "include:/etc/lists/a", "address:bob" (a bare
    // name) or "address:bob@example.org", "unreachable:ADDR" (mail to the
    // name never reaches the alias) or "error:TEXT".
    QMap<QString, QStringList> targets;
};

// Why a private Postfix can't be started here (not root, no Postfix), or
// empty when it can.
QString postfixDeliveryUnavailable();

// Asks a private Postfix instance how it would deliver mail to each of
// names through the aliases file aliases. Everything lives in a temporary
// folder (its own main.cf and master.cf, queue and log; no network
// listener; the local delivery agent chrooted there), and each name is an
// address verification request (sendmail -bv): the delivery agent expands
// the alias as for real mail but runs no command, writes no file and
// reads no include, and logs each target it found.
DeliveryResult postfixDeliveries(const QByteArray &aliases, const QStringList &names);

// Targets in the words of DeliveryResult: "command:/usr/bin/x a", ...
QStringList targetTexts(const DeliveryTargets &targets);

#define SKIP_WITHOUT_POSTFIX_DELIVERY()                                                    \
    do {                                                                                   \
        const QString why = postfixDeliveryUnavailable();                                  \
        if (!why.isEmpty())                                                                \
            QSKIP(qPrintable(why));                                                        \
    } while (false)

#endif // POSTFIXDELIVERY_H
