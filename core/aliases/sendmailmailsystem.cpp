/*
 * Answers for Sendmail what the shared alias code asks of a mail system, above all which names it
 * would refuse.
 */
#include "core/aliases/sendmailmailsystem.h"

QString SendmailMailSystem::id() const
{
    return QStringLiteral("sendmail");
}

QString SendmailMailSystem::displayName() const
{
    return QStringLiteral("Sendmail");
}

QString SendmailMailSystem::nameProblem(const QString &name) const
{
    if (!pastAscii(name))
        return QString();
    return tr("Sendmail refuses names past ASCII (\"illegal alias name\"): it leaves the alias out, and mail to "
              "it bounces as to an unknown user.");
}

MailSystem::MapTools SendmailMailSystem::mapTools(const QString &path) const
{
    // newaliases builds FILE.db; its entries are not asked here.
    MapTools tools;
    // Only the map's file name is filled in; the rebuild and query commands stay as MapTools sets
    // them up.
    tools.files.append(path + QLatin1String(".db"));
    return tools;
}
