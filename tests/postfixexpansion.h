#ifndef POSTFIXEXPANSION_TEST_H
#define POSTFIXEXPANSION_TEST_H

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtTest>

// Where a running Postfix delivers mail sent to each name, after full
// expansion, with the copies it would make.
struct FullExpansion
{
    bool ok = false; // Postfix ran and reported on every name
    QString error;   // why not
    // By name: one entry for each copy, sorted: "mailbox:USER",
    // "address:ADDR" (forwarded off site), "command:CMD", "file:PATH",
    // "discarded:NAME" or "error:DSN TEXT" (with the local delivery agent's
    // warnings after it in brackets).
    QMap<QString, QStringList> targets;
};

// The local domain of the instance: addresses in it are its own.
extern const QString expansionDomain;

// Why a private Postfix can't be started here (not root, no Postfix), or
// empty when it can.
QString postfixExpansionUnavailable();

// Asks a private Postfix instance where mail to each of names ends up
// through the aliases file aliases, on a site whose users are users (root
// besides) and whose files are those below includeTree (a folder that
// stands for "/", copied in and given to root with its modes kept; empty
// for none). Everything lives in a temporary folder: its own main.cf and
// master.cf, queue and log, no network listener, the local delivery agent
// chrooted there with a passwd made from users. Each name is an address
// verification request, which the delivery agent expands fully as for real
// mail but only reports: it runs no command and writes no file. Where real
// mail would be sent on as a new message (members of a list with an owner-
// alias, names from an include file), a new request is posted with the
// headers Postfix's forwarding adds (Delivered-To), so that Postfix decides
// again, as for the new message.
FullExpansion postfixFullExpansions(const QByteArray &aliases, const QStringList &names, const QStringList &users,
                                    const QString &includeTree);

#define SKIP_WITHOUT_POSTFIX_EXPANSION()                                                   \
    do {                                                                                   \
        const QString why = postfixExpansionUnavailable();                                 \
        if (!why.isEmpty())                                                                \
            QSKIP(qPrintable(why));                                                        \
    } while (false)

#endif // POSTFIXEXPANSION_TEST_H
