/*
 * Decides from the counts in an AliasDiff whether a write may replace the old file. Two limits,
 * one for removed and one for changed aliases, each turn the old file's count into an allowance,
 * and a count above it gives the text of a refusal. The hint on which option to raise repeats
 * these tests in the same order, so the two must change together.
 */
#include "core/aliases/removalguard.h"
#include "core/aliases/aliasdiff.h"

#include <QStringList>

#include <algorithm>

bool RemovalGuard::Limit::fromText(const QString &text, Limit *limit)
{
    if (text == QLatin1String("all")) {
        *limit = off();
        return true;
    }
    const bool share = text.endsWith(QLatin1Char('%'));
    const QString digits = share ? text.chopped(1) : text;
    // Digits only: "+5" or " 5" is no count anyone writes on purpose.
    if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); }))
        return false;
    bool ok = false;
    // A number too large for 64 bits clears ok and is refused; until every test has passed, *limit
    // keeps its old value.
    const qint64 value = digits.toLongLong(&ok);
    if (!ok || (share && value > 100))
        return false;
    limit->kind = share ? Share : Count;
    limit->value = value;
    // The floor belongs to the default alone: "5%" of 40 aliases allows 2, not 10.
    limit->minimum = 0;
    return true;
}

RemovalGuard::Limit RemovalGuard::Limit::off()
{
    Limit limit;
    limit.kind = Off;
    return limit;
}

qint64 RemovalGuard::Limit::allowed(int oldCount) const
{
    switch (kind) {
    case Count:
        return value;
    // With the default of 10% and a floor of 10, 50 old aliases allow max(10, 5) = 10, and 259
    // allow 25.
    case Share:
        // Rounded down: a share never allows a whole alias more.
        return std::max(minimum, oldCount * value / 100);
    case Off:
        break;
    }
    return oldCount;
}

RemovalGuard RemovalGuard::off()
{
    RemovalGuard guard;
    guard.removed = Limit::off();
    guard.changed = Limit::off();
    return guard;
}

QString RemovalGuard::refusal(const AliasDiff &changes) const
{
    // This comes before the test for a comparison, so turning both limits off also lets through a
    // write whose old file could not be counted.
    if (removed.isOff() && changed.isOff())
        return QString();
    if (!changes.compared()) {
        // An old file that was there but not read to its end: the guard
        // can't count, and a table cut short would pass unseen.
        if (changes.skipReason().isEmpty())
            return QString();
        return tr("the aliases of the old file could not be counted (%1), so what the write would remove or "
                  "change is not known")
                .arg(changes.skipReason());
    }
    const int oldCount = changes.oldCount();
    if (changes.removed() > removed.allowed(oldCount)) {
        return tr("it would remove %1 of the %2 aliases of the old file, more than the %3 allowed (was the table "
                  "cut short?)")
                .arg(changes.removed())
                .arg(oldCount)
                .arg(removed.allowed(oldCount));
    }
    if (changes.changed() > changed.allowed(oldCount)) {
        return tr("it would change %1 of the %2 aliases of the old file, more than the %3 allowed (was the table "
                  "cut short?)")
                .arg(changes.changed())
                .arg(oldCount)
                .arg(changed.allowed(oldCount));
    }
    return QString();
}

QString RemovalGuard::allowance(const AliasDiff &changes) const
{
    const QString count = tr("%1 N (a number, a share like 60%, or all)");
    if (!changes.compared()) {
        // One limit still on is enough to refuse an uncounted file, so each limit that is on must
        // be named.
        QStringList options;
        if (!removed.isOff())
            options.append(QStringLiteral("--max-removed all"));
        if (!changed.isOff())
            options.append(QStringLiteral("--max-changed all"));
        return options.join(QLatin1Char(' '));
    }
    if (changes.removed() > removed.allowed(changes.oldCount()))
        return count.arg(QLatin1String("--max-removed"));
    return count.arg(QLatin1String("--max-changed"));
}
