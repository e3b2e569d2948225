/*
 * Keeps one object for each mail system and hands it out by id, as the standard one, or by the
 * programs found on the machine. Each lookup goes through systems(), so callers share the same
 * const objects. They live until the program ends and are not the caller's to delete.
 */
#include "core/aliases/mailsystems.h"
#include "core/aliases/eximmailsystem.h"
#include "core/aliases/opensmtpdmailsystem.h"
#include "core/aliases/postfixmailsystem.h"
#include "core/aliases/sendmailmailsystem.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Made on first use, whatever other static object asks first.
struct Systems
{
    PostfixMailSystem postfix;
    EximMailSystem exim;
    SendmailMailSystem sendmail;
    OpenSmtpdMailSystem opensmtpd;
    // ids() lists them in this order, so the standard one must stay first. The pointers lead into
    // this same object: a copy of it would still point into the original.
    const MailSystem *all[4] = { &postfix, &exim, &sendmail, &opensmtpd };
};

const Systems &systems()
{
    static const Systems made;
    return made;
}

bool installed(const QString &program)
{
    const QStringList system{ QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/lib/sm.bin") };
    return !QStandardPaths::findExecutable(program, system).isEmpty();
}

} // namespace

const MailSystem &MailSystems::standard()
{
    return systems().postfix;
}

const MailSystem *MailSystems::named(const QString &id)
{
    for (const MailSystem *system : systems().all) {
        if (system->id() == id)
            return system;
    }
    return nullptr;
}

QStringList MailSystems::ids()
{
    QStringList ids;
    for (const MailSystem *system : systems().all)
        ids.append(system->id());
    return ids;
}

const MailSystem &MailSystems::ofThisMachine()
{
    const Systems &known = systems();
    // The first match wins: with both postconf and exim4 installed, the answer is Postfix.
    if (installed(QStringLiteral("postconf")))
        return known.postfix;
    if (installed(QStringLiteral("exim4")) || installed(QStringLiteral("exim")))
        return known.exim;
    if (installed(QStringLiteral("smtpd")) && installed(QStringLiteral("smtpctl")))
        return known.opensmtpd;
    // Postfix and Exim install a sendmail of their own; Sendmail's lives
    // in sm.bin.
    if (QFileInfo::exists(QStringLiteral("/usr/lib/sm.bin/sendmail")))
        return known.sendmail;
    return known.postfix;
}
