/*
 * Answers for Postfix what the shared alias code asks of a mail system: names are compared through
 * the common folding helpers, and the map is built and queried with postalias.
 */
#include "core/aliases/postfixmailsystem.h"
#include "core/aliases/aliasname.h"
#include "core/aliases/aliasnamefold.h"

QString PostfixMailSystem::id() const
{
    return QStringLiteral("postfix");
}

QString PostfixMailSystem::displayName() const
{
    return QStringLiteral("Postfix");
}

QString PostfixMailSystem::foldName(const QString &name) const
{
    return foldAliasName(name);
}

QString PostfixMailSystem::nameKey(const QString &name) const
{
    return aliasNameKey(name);
}

MailSystem::MapTools PostfixMailSystem::mapTools(const QString &path) const
{
    // postalias builds the map of the default database type beside the file.
    MapTools tools;
    for (const char *suffix : { ".db", ".lmdb", ".cdb" })
        tools.files.append(path + QLatin1String(suffix));
    tools.rebuild = QStringList{ QStringLiteral("postalias"), path };
    // With "-q -" postalias reads the keys to look up from standard input, so one run can answer
    // many names.
    tools.query = QStringList{ QStringLiteral("postalias"), QStringLiteral("-q"), QStringLiteral("-"), path };
    return tools;
}
