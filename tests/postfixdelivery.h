#ifndef POSTFIXDELIVERY_H
#define POSTFIXDELIVERY_H

#include "maildelivery.h"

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

#define SKIP_WITHOUT_POSTFIX_DELIVERY() SKIP_WHEN_UNAVAILABLE(postfixDeliveryUnavailable())

#endif // POSTFIXDELIVERY_H
