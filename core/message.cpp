/*
 * Counts every warning but keeps only the first hundred added, and hands those out sorted by CSV
 * line.
 */
#include "core/message.h"

#include <algorithm>

namespace {

const int maxShownWarnings = 100;

} // namespace

void Warnings::add(int csvLine, const QString &text, const char *check, const QString &alias)
{
    if (++found <= maxShownWarnings)
        kept.append(Message{ Message::Warning, csvLine, text, QLatin1String(check), alias });
}

Messages Warnings::take()
{
    Messages taken;
    taken.swap(kept);
    // Stable, so that warnings about one line stay in the order they were added.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const Message &a, const Message &b) { return a.csvLine < b.csvLine; });
    // With 103 found, the closing line tells of 3. A second take() has nothing kept and adds no
    // such line.
    const int unshown = found - maxShownWarnings;
    if (unshown > 0 && !taken.isEmpty()) {
        taken.append(Message{ Message::Warning, 0,
                              unshown == 1 ? tr("1 more warning is not shown.")
                                           : tr("%1 more warnings are not shown.").arg(unshown),
                              QStringLiteral("unlisted") });
    }
    return taken;
}

void Warnings::clear()
{
    kept.clear();
    found = 0;
}
