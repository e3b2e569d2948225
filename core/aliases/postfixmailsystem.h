#ifndef POSTFIXMAILSYSTEM_H
#define POSTFIXMAILSYSTEM_H

#include "core/aliases/mailsystem.h"

// Postfix: postalias stores a name's key folded by ICU (full case folding)
// and takes the first of two equal keys; its local delivery agent reads a
// value as an RFC 822 address list.
class PostfixMailSystem : public MailSystem
{
public:
    QString id() const override;
    unsigned nameTraits(const char *name, int size) const override;
    QString foldName(const QString &name) const override;
    QString nameKey(const QString &name) const override;
    QString writtenName(const QString &name) const override;
    WrittenMember writtenMember(QStringView member) const override;
    bool mayNeedWrittenForm(const char *member, int size) const override;
    using MailSystem::deliveryTargets;
    DeliveryTargets deliveryTargets(const QByteArray &value) const override;
    bool sameDeliveryTargets(const QByteArray &value, const QByteArray &other) const override;
};

#endif // POSTFIXMAILSYSTEM_H
