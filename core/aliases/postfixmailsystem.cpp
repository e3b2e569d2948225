#include "core/aliases/postfixmailsystem.h"
#include "core/aliases/aliasname.h"
#include "core/aliases/aliasnamefold.h"
#include "core/aliases/deliverytargets.h"

const MailSystem &MailSystem::standard()
{
    static const PostfixMailSystem postfix;
    return postfix;
}

QString PostfixMailSystem::id() const
{
    return QStringLiteral("postfix");
}

unsigned PostfixMailSystem::nameTraits(const char *name, int size) const
{
    return aliasNameTraits(name, size);
}

QString PostfixMailSystem::foldName(const QString &name) const
{
    return foldAliasName(name);
}

QString PostfixMailSystem::nameKey(const QString &name) const
{
    return aliasNameKey(name);
}

QString PostfixMailSystem::writtenName(const QString &name) const
{
    return quotedAliasName(name);
}

WrittenMember PostfixMailSystem::writtenMember(QStringView member) const
{
    return ::writtenMember(member);
}

bool PostfixMailSystem::mayNeedWrittenForm(const char *member, int size) const
{
    return ::mayNeedWrittenForm(member, size);
}

DeliveryTargets PostfixMailSystem::deliveryTargets(const QByteArray &value) const
{
    return ::deliveryTargets(value);
}

bool PostfixMailSystem::sameDeliveryTargets(const QByteArray &value, const QByteArray &other) const
{
    return ::sameDeliveryTargets(value, other);
}
