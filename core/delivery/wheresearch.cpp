/*
 * Finds the aliases that deliver to an address by searching backwards and then checking forwards.
 * The backward pass starts from the ways the address can be written and collects each alias that
 * names one of them, then whatever names those aliases or include files, until nothing new turns
 * up. The forward pass expands each alias collected and keeps it only if the address is a final
 * target or stands on the way to one.
 */
#include "core/delivery/wheresearch.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// By a name an include file holds: the include keys (":include:PATH") of
// the files that hold it, for every include the aliases name.
QHash<QByteArray, QVector<QByteArray>> includeNamers(const AliasGraph &graph, const PostfixExpansion &expansion)
{
    QSet<QByteArray> paths;
    graph.forEachAlias([&](int alias) {
        // Only a value with a colon can name an include file.
        if (!graph.entry(alias).valueBytes.contains(':'))
            return;
        for (const GraphTarget &target : graph.targets(alias)) {
            if (target.kind == GraphTarget::Include)
                paths.insert(target.text);
        }
    });
    QHash<QByteArray, QVector<QByteArray>> namers;
    QVector<QByteArray> open(paths.cbegin(), paths.cend());
    // A path goes into paths as soon as it is seen and into open only once, so include files that
    // name each other don't keep this loop going.
    while (!open.isEmpty()) {
        const QByteArray path = open.takeLast();
        for (const GraphTarget &target : expansion.include(path).targets) {
            // An include file may name others.
            if (target.kind == GraphTarget::Include && !paths.contains(target.text)) {
                paths.insert(target.text);
                open.append(target.text);
            }
            const QByteArray key = graph.reverseKey(target);
            if (!key.isEmpty())
                namers[key].append(":include:" + path);
        }
    }
    return namers;
}

} // namespace

QVector<AliasReach> whereIs(const AliasGraph &graph, const PostfixExpansion &expansion, const LocalSite &site,
                            const QByteArray &address)
{
    QByteArray wanted = graph.fold(address);
    const int at = wanted.lastIndexOf('@');
    if (at >= 0 && site.isLocalDomain(wanted.mid(at + 1)))
        wanted.truncate(at);
    // What names it: the name itself, and as name@domain for each local domain.
    QVector<QByteArray> open{ wanted };
    if (!wanted.contains('@')) {
        open.append(wanted + "@localhost");
        for (const QString &domain : site.domains)
            open.append(wanted + '@' + domain.toUtf8());
    }
    const QHash<QByteArray, QVector<QByteArray>> included = includeNamers(graph, expansion);
    QSet<QByteArray> keys(open.cbegin(), open.cend());
    QSet<int> candidates;
    while (!open.isEmpty()) {
        const QByteArray key = open.takeLast();
        const auto follow = [&](const QByteArray &namer) {
            // Each key is followed once, so aliases that name each other still end the search.
            if (!keys.contains(namer)) {
                keys.insert(namer);
                open.append(namer);
            }
        };
        for (const int alias : graph.namers(key)) {
            candidates.insert(alias);
            follow(graph.entry(alias).key);
        }
        for (const QByteArray &include : included.value(key))
            follow(include);
    }
    QVector<int> order(candidates.cbegin(), candidates.cend());
    std::sort(order.begin(), order.end());
    const QString name = QString::fromUtf8(wanted);
    QVector<AliasReach> found;
    for (const int alias : qAsConst(order)) {
        for (const FinalTarget &target : expansion.expand(graph.entry(alias).key)) {
            // mid(1) leaves out the chain's first entry, so a name that stands only at the start
            // doesn't count as reached.
            const bool reaches = target.about.compare(name, Qt::CaseInsensitive) == 0
                    || QStringList(target.via.mid(1)).contains(name, Qt::CaseInsensitive);
            if (reaches) {
                found.append(AliasReach{ alias, target.via });
                break;
            }
        }
    }
    return found;
}
