/*
 * Picks the functions of one mail system by its id, so that a test can run the same aliases
 * through each in turn, and puts parsed targets into the same words as the systems' answers for
 * comparison. A new system needs its id in deliverySystems and a branch in both functions that
 * choose by it.
 */
#include "maildelivery.h"

#include "postfixdelivery.h"

QStringList deliverySystems()
{
    return { QStringLiteral("postfix"), QStringLiteral("exim"), QStringLiteral("sendmail"), QStringLiteral("opensmtpd") };
}

QString deliveryUnavailable(const QString &system)
{
    if (system == QLatin1String("postfix"))
        return postfixDeliveryUnavailable();
    if (system == QLatin1String("exim"))
        return eximDeliveryUnavailable();
    if (system == QLatin1String("sendmail"))
        return sendmailDeliveryUnavailable();
    if (system == QLatin1String("opensmtpd"))
        return opensmtpdDeliveryUnavailable();
    // An unknown id yields a reason too, so an empty answer is left to the systems above.
    return QStringLiteral("no mail system %1 to judge").arg(system);
}

DeliveryResult deliveries(const QString &system, const QByteArray &aliases, const QStringList &names)
{
    if (system == QLatin1String("postfix"))
        return postfixDeliveries(aliases, names);
    if (system == QLatin1String("exim"))
        return eximDeliveries(aliases, names);
    if (system == QLatin1String("sendmail"))
        return sendmailDeliveries(aliases, names);
    if (system == QLatin1String("opensmtpd"))
        return opensmtpdDeliveries(aliases, names);
    DeliveryResult result;
    // Reached for an unknown id only; ok keeps its default of false.
    result.error = deliveryUnavailable(system);
    return result;
}

QStringList targetTexts(const DeliveryTargets &targets)
{
    // Keeps the order and any repeats of targets, whereas DeliveryResult holds its lists sorted,
    // so sort before comparing the two.
    QStringList texts;
    for (const DeliveryTarget &target : targets) {
        switch (target.kind) {
        case DeliveryTarget::Address:
            texts.append(QStringLiteral("address:") + target.text);
            break;
        case DeliveryTarget::Command:
            texts.append(QStringLiteral("command:") + target.text);
            break;
        case DeliveryTarget::File:
            texts.append(QStringLiteral("file:") + target.text);
            break;
        case DeliveryTarget::Include:
            texts.append(QStringLiteral("include:") + target.text);
            break;
        }
    }
    return texts;
}
