#ifndef MAILDELIVERY_H
#define MAILDELIVERY_H

#include "core/aliases/deliverytarget.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtTest>

// What a running mail system would deliver mail for each alias to.
struct DeliveryResult
{
    bool ok = false; // the mail system ran and reported on every name
    QString error;   // why not
    // By name: the targets, sorted, each as
    //   "command:/usr/bin/x a"   a pipe, the text after the "|"
    //   "file:/var/mail/a b"     a file (a trailing / is a maildir)
    //   "include:/etc/lists/a"   an include file (not read)
    //   "address:bob@example.org", "address:bob"  sent on (a bare name is a
    //                            local one, looked up again)
    //   "local:bob"              Exim's and Sendmail's \bob: the local user
    //                            bob, never aliased
    //   "fail:TEXT"              Exim's :fail: TEXT: mail bounces
    //   "defer:TEXT"             Exim's :defer: TEXT: mail waits
    //   "blackhole:"             Exim's :blackhole:: mail is dropped
    //   "error:TEXT"             the mail system can't use the value, or
    //                            its text says so (OpenSMTPD's "error:5xx"
    //                            items): mail to the whole alias is deferred
    //                            or refused with TEXT
    //   "unreachable:TEXT"       the name itself is refused (or, Postfix,
    //                            mail to it never reaches the alias)
    //   "other:TEXT"             a report none of these words fit.
    // No targets (Exim, Sendmail, OpenSMTPD): no alias of that name; mail
    // goes to the local user.
    QMap<QString, QStringList> targets;
    // What the mail system said about the file as it built its map
    // (Sendmail's newaliases: duplicates, lines too long, illegal names).
    QStringList warnings;
    // OpenSMTPD: why smtpd refuses the file as its "file:" table (then no
    // name is asked and targets stays empty); empty when it loads it.
    QString tableError;
    // OpenSMTPD: why "makemap -t aliases" refuses to build a map of the
    // file; empty when it builds one.
    QString mapError;

    bool tableLoaded() const { return tableError.isEmpty(); }
};

// The mail systems judged here, by MailSystem::id(): "postfix", "exim",
// "sendmail", "opensmtpd".
QStringList deliverySystems();
// Why that mail system can't be run here, or empty when it can.
QString deliveryUnavailable(const QString &system);
// Asks that mail system how it would deliver mail to each of names through
// the aliases file aliases.
DeliveryResult deliveries(const QString &system, const QByteArray &aliases, const QStringList &names);

// Exim, Sendmail and OpenSMTPD run from their Debian packages unpacked
// (never installed: each would replace Postfix) by scripts/setup.sh, each
// with a private configuration in a temporary folder, in address-testing
// mode: nothing is delivered, no command runs, nothing listens on the
// machine's network. Each needs root.

// Why a private Exim can't be run here, or empty when it can.
QString eximDeliveryUnavailable();
// Asks Exim (exim -bt, chrooted) how it would route each name through the
// aliases file read as Debian's system_aliases router reads /etc/aliases
// (lsearch, :fail: and :defer: allowed). One level: the targets are not
// aliased again. debianDefault: as Debian's stock configuration, which has
// no pipe or file transport for the aliases file (pipes and files show as
// "error:").
DeliveryResult eximDeliveries(const QByteArray &aliases, const QStringList &names, bool debianDefault = false);

// Why a private Sendmail can't be run here, or empty when it can.
QString sendmailDeliveryUnavailable();
// Builds the map of the aliases file with Sendmail's newaliases (its
// warnings in warnings) and verifies each name (sendmail -bv, chrooted,
// without a network). One level: the members are not aliased again.
DeliveryResult sendmailDeliveries(const QByteArray &aliases, const QStringList &names);

// Why a private OpenSMTPD can't be run here, or empty when it can.
QString opensmtpdDeliveryUnavailable();
// Builds a map of the aliases file with "makemap -t aliases" (its verdict
// in mapError), then starts a private smtpd reading the file as its
// "file:" table, as Debian's smtpd.conf does (its verdict in tableError),
// and asks it for each name by RCPT TO (never DATA). No names: the two
// verdicts only, without starting smtpd.
DeliveryResult opensmtpdDeliveries(const QByteArray &aliases, const QStringList &names);

// Targets in the words of DeliveryResult: "command:/usr/bin/x a", ...
QStringList targetTexts(const DeliveryTargets &targets);

#define SKIP_WHEN_UNAVAILABLE(why)                                                         \
    do {                                                                                   \
        const QString reason = (why);                                                      \
        if (!reason.isEmpty())                                                             \
            QSKIP(qPrintable(reason));                                                     \
    } while (false)

#define SKIP_WITHOUT_EXIM_DELIVERY() SKIP_WHEN_UNAVAILABLE(eximDeliveryUnavailable())
#define SKIP_WITHOUT_SENDMAIL_DELIVERY() SKIP_WHEN_UNAVAILABLE(sendmailDeliveryUnavailable())
#define SKIP_WITHOUT_OPENSMTPD_DELIVERY() SKIP_WHEN_UNAVAILABLE(opensmtpdDeliveryUnavailable())

#endif // MAILDELIVERY_H
