#ifndef MAILSYSTEMS_H
#define MAILSYSTEMS_H

#include "core/aliases/mailsystem.h"

#include <QString>
#include <QStringList>

// The mail systems Quillet knows, one implementation of MailSystem each.
namespace MailSystems {

// The one every reader and writer uses unless told otherwise: Postfix.
const MailSystem &standard();
// The mail system known by id, or none.
const MailSystem *named(const QString &id);
// The ids of all, the standard one first.
QStringList ids();
// The mail system this machine runs, as its programs tell (Postfix's
// postconf, Exim's exim4, OpenSMTPD's smtpd, Sendmail's own sendmail), or
// the standard one.
const MailSystem &ofThisMachine();

} // namespace MailSystems

#endif // MAILSYSTEMS_H
