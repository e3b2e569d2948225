#include "core/aliases/removalguard.h"
#include "core/aliases/aliasdiff.h"

#include <algorithm>

bool RemovalGuard::fromText(const QString &text, RemovalGuard *guard)
{
    if (text == QLatin1String("all")) {
        *guard = off();
        return true;
    }
    const bool share = text.endsWith(QLatin1Char('%'));
    const QString digits = share ? text.chopped(1) : text;
    // Digits only: "+5" or " 5" is no count anyone writes on purpose.
    if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); }))
        return false;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok || (share && value > 100))
        return false;
    guard->kind = share ? Share : Count;
    guard->value = value;
    guard->minimum = 0;
    return true;
}

RemovalGuard RemovalGuard::off()
{
    RemovalGuard guard;
    guard.kind = Off;
    return guard;
}

qint64 RemovalGuard::allowed(int oldCount) const
{
    switch (kind) {
    case Count:
        return value;
    case Share:
        return std::max(minimum, oldCount * value / 100);
    case Off:
        break;
    }
    return oldCount;
}

QString RemovalGuard::refusal(const AliasDiff &changes) const
{
    if (kind == Off || !changes.compared() || changes.removed() <= allowed(changes.oldCount()))
        return QString();
    return tr("it would remove %1 of the %2 aliases of the old file, more than the %3 allowed (was the table "
              "cut short?)")
            .arg(changes.removed())
            .arg(changes.oldCount())
            .arg(allowed(changes.oldCount()));
}
