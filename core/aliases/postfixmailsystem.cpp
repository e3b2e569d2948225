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
