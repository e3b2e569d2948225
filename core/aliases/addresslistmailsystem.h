#ifndef ADDRESSLISTMAILSYSTEM_H
#define ADDRESSLISTMAILSYSTEM_H

#include "core/aliases/mailsystem.h"

// What the mail systems that read a value as an RFC 822 address list share:
// they read the targets alike and take a command, file or include with
// blanks in double quotes. Each says how it folds names and what it can't
// take.
class AddressListMailSystem : public MailSystem
{
public:
    unsigned nameTraits(const char *name, int size) const override;
    QString writtenName(const QString &name) const override;
    WrittenMember writtenMember(QStringView member) const override;
    bool mayNeedWrittenForm(const char *member, int size) const override;
    using MailSystem::deliveryTargets;
    DeliveryTargets deliveryTargets(const QByteArray &value) const override;
    bool sameDeliveryTargets(const QByteArray &value, const QByteArray &other) const override;
};

// Whether member is one of Exim's items (":fail: text", ":defer: text",
// ":blackhole:", ":unknown:"), which the other mail systems read as
// addresses.
bool isEximItem(QStringView member);

// A mail system that folds ASCII letters only (A to a; É stays).
class AsciiFoldingMailSystem : public AddressListMailSystem
{
public:
    QString foldName(const QString &name) const override;
    QString nameKey(const QString &name) const override;

protected:
    static bool pastAscii(const QString &name);
};

#endif // ADDRESSLISTMAILSYSTEM_H
