/*
 * Answers what a mail system is asked about names, members and delivery targets, mostly by handing
 * the question to free functions. Exim's items are turned away here, before the shared member
 * check sees them. No object state is kept, so calls may come in any order.
 */
#include "core/aliases/addresslistmailsystem.h"
#include "core/aliases/deliverytargets.h"

#include <algorithm>

unsigned AddressListMailSystem::nameTraits(const char *name, int size) const
{
    return aliasNameTraits(name, size);
}

QString AddressListMailSystem::writtenName(const QString &name) const
{
    return quotedAliasName(name);
}

WrittenMember AddressListMailSystem::writtenMember(QStringView member) const
{
    if (isEximItem(member)) {
        WrittenMember refused;
        refused.verdict = WrittenMember::Refused;
        refused.text = tr("is an item of Exim's, which %1 reads as addresses").arg(displayName());
        return refused;
    }
    // The :: matters: without it the name would find this method again and recurse without end;
    // the same holds for the calls below.
    return ::writtenMember(member);
}

bool AddressListMailSystem::mayNeedWrittenForm(const char *member, int size) const
{
    return ::mayNeedWrittenForm(member, size);
}

DeliveryTargets AddressListMailSystem::deliveryTargets(const QByteArray &value) const
{
    return ::deliveryTargets(value);
}

bool AddressListMailSystem::sameDeliveryTargets(const QByteArray &value, const QByteArray &other) const
{
    return ::sameDeliveryTargets(value, other);
}

QString AsciiFoldingMailSystem::foldName(const QString &name) const
{
    QString folded = name;
    for (QChar &c : folded) {
        // One code unit becomes one, so the length stays: 'A' (65) + 32 gives 'a' (97).
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

bool isEximItem(QStringView member)
{
    for (const char *item : { ":fail:", ":defer:", ":blackhole:", ":unknown:" }) {
        // Only the start is compared: ":FAIL: gone" matches, ":failed" and " :fail:" don't.
        if (member.startsWith(QLatin1String(item), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool AsciiFoldingMailSystem::pastAscii(const QString &name)
{
    // Surrogates are above 0x80 too, so characters beyond 16 bits count; an empty name gives
    // false.
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() >= 0x80; });
}

QString AsciiFoldingMailSystem::nameKey(const QString &name) const
{
    // foldName() is virtual: a subclass that overrides it changes this key too.
    return foldName(name);
}
