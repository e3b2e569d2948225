/*
 * Finds the places in an aliases file where mail bounces, loops or arrives twice, and returns them
 * by alias number. A first pass over the aliases fills named, the edges between them, and sendsOn,
 * which the nesting check walks as a graph. That check also carries sendsOn from named aliases up
 * to their namers, and the check for copies expands just the aliases marked so. The checks must
 * therefore run in this order: targets, nesting, copies.
 */
#include "core/delivery/deliverychecks.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// How many final targets the check for second copies looks at in all: the
// lists sent on as new mail of a large file are each expanded.
const qint64 copiesBudget = 5000000;

QString text(const QByteArray &utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

QVector<DeliveryProblem> DeliveryChecks::run()
{
    // These lists are appended to, so they are emptied to let run() be called again; named and
    // sendsOn are replaced below.
    problems.clear();
    aliases.clear();
    // Duplicates left out leave gaps in the alias numbers, so the vectors are sized by the last
    // number plus one: aliases 0, 2 and 5 need 6 slots, and a file without aliases needs 0.
    const int entries = [this] {
        int last = -1;
        graph.forEachAlias([&](int alias) { last = alias; });
        return last + 1;
    }();
    named = QVector<QVector<int>>(entries);
    sendsOn = QVector<bool>(entries, false);
    graph.forEachAlias([this](int alias) {
        aliases.append(alias);
        checkTargets(alias);
    });
    checkNesting();
    checkCopies();
    // The nesting check finds its problems in the order its walk ends, not the file's. A stable
    // sort keeps the problems of one alias in the order the checks added them.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const DeliveryProblem &a, const DeliveryProblem &b) { return a.alias < b.alias; });
    return problems;
}

// Checks each target by itself and records the edges for checkNesting(). A return within the
// lambda ends the work on one target, not on the alias.
void DeliveryChecks::checkTargets(int alias)
{
    const QByteArray &key = graph.entry(alias).key;
    const QString name = text(key);
    bool owner = expansion.hasOwner(key);
    bool sent = owner;
    graph.forEachTarget(alias, [&](const GraphTarget &target) {
        if (target.kind == GraphTarget::Include) {
            checkInclude(alias, target.text);
            sent = true;
            return;
        }
        bool mailboxOnly = false;
        const QByteArray member = expansion.localName(target, &mailboxOnly);
        // Commands, files and addresses at other domains have no local name, so there is nothing
        // to look up.
        if (member.isEmpty())
            return;
        const bool self = member == key;
        if (PostfixExpansion::isBadName(member)) {
            add(alias, tr("the alias %1 names %2, which Postfix refuses: mail to it bounces \"bad recipient "
                          "address syntax\" (5.1.3)").arg(name, text(member)));
        } else if (self && owner) {
            add(alias, tr("the alias %1 names itself, and the alias owner-%1 makes its members new mail: the copy "
                          "for %1 comes back to %1 and bounces \"mail forwarding loop\" (5.4.6)").arg(name));
        } else if (!self && !mailboxOnly && graph.find(member) >= 0) {
            // Only another alias becomes an edge. The alias's own name is left out, as the
            // expansion takes it for the mailbox, and so is "\bob", which goes past the alias bob
            // and is checked as a user below.
            named[alias].append(graph.find(member));
        } else if (self && site.usersKnown && !site.isUser(member) && !expansion.isDiscarded(member)) {
            // A discarded name needs no user behind it, and without a known list of users nothing
            // is called unknown.
            add(alias, tr("the alias %1 names itself, but %1 is no local user: that copy bounces \"unknown user\" "
                          "(5.1.1)").arg(name));
        } else if (site.usersKnown && !site.isUser(member) && !expansion.isDiscarded(member)) {
            add(alias, tr("the alias %1 names %2, which is neither an alias nor a local user: mail to it bounces "
                          "\"unknown user\" (5.1.1)").arg(name, text(member)));
        }
    });
    // So far this says only what the alias does itself; checkNesting() adds what the aliases below
    // it do.
    sendsOn[alias] = sent;
}

void DeliveryChecks::checkInclude(int alias, const QByteArray &path)
{
    const QString name = text(graph.entry(alias).key);
    // The expansion keeps each file it has looked at, so several aliases naming one path cost one
    // read. A file left unread has no refusal and zero counts, and yields no problem.
    const IncludeFile &file = expansion.include(path);
    if (!file.refusal.isEmpty()) {
        add(alias, tr("the alias %1 includes %2, which Postfix refuses (%3): mail to it bounces")
                           .arg(name, text(path), file.refusal));
        return;
    }
    if (file.commands > 0 || file.files > 0) {
        add(alias, tr("the include file %2 of the alias %1 names commands or files, which Postfix refuses there: "
                      "mail to them bounces (5.7.1)").arg(name, text(path)));
    }
    if (file.longLines > 0) {
        add(alias, tr("the include file %2 of the alias %1 has lines longer than %3 bytes, which Postfix cuts, "
                      "maybe within an address").arg(name, text(path)).arg(expansion.expansionRules().includeLineLimit));
    }
}

// Loops (aliases that name each other) and chains that reach past the
// nesting limit, found in one pass over the aliases (Tarjan's strongly
// connected components, without recursion: a chain may be very long).
void DeliveryChecks::checkNesting()
{
    const int n = named.size();
    const int limit = expansion.expansionRules().aliasDepthLimit();
    // index is the order of first visit (-1 for none yet), low the earliest index known to be
    // reachable on the stack, and height the number of aliases in the longest chain down from an
    // alias, itself included.
    std::vector<int> index(size_t(n), -1), low(size_t(n), 0), height(size_t(n), 0);
    std::vector<bool> onStack(size_t(n), false), looped(size_t(n), false);
    std::vector<int> stack;
    // Takes the place of the call stack: an alias and the position in its named list to go on
    // from.
    std::vector<std::pair<int, int>> calls;
    int counter = 0;
    for (const int root : qAsConst(aliases)) {
        if (index[size_t(root)] >= 0)
            continue;
        const auto open = [&](int v) {
            index[size_t(v)] = low[size_t(v)] = counter++;
            stack.push_back(v);
            onStack[size_t(v)] = true;
            calls.emplace_back(v, 0);
        };
        open(root);
        while (!calls.empty()) {
            const int u = calls.back().first;
            const int next = calls.back().second;
            if (next < named.at(u).size()) {
                // The position moves on before open() pushes the named alias, since calls.back()
                // is a different entry afterwards.
                ++calls.back().second;
                const int w = named.at(u).at(next);
                if (index[size_t(w)] < 0)
                    open(w);
                else if (onStack[size_t(w)])
                    low[size_t(u)] = std::min(low[size_t(u)], index[size_t(w)]);
                continue;
            }
            calls.pop_back();
            // What a recursive call would do on return: the caller can reach whatever u reaches.
            if (!calls.empty())
                low[size_t(calls.back().first)] = std::min(low[size_t(calls.back().first)], low[size_t(u)]);
            // Equal values mean u was the first visited of its component, which is then all of the
            // stack from u up. With a naming b, b naming c and c naming b, the indexes are 0, 1,
            // 2; c gets low 1, so b closes the component {b, c} and a later stands alone.
            if (low[size_t(u)] != index[size_t(u)])
                continue;
            QVector<int> component;
            int w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[size_t(w)] = false;
                component.append(w);
            } while (w != u);
            // A component of one is no loop, because named never holds an alias's own name.
            if (component.size() > 1) {
                // Sorted so that the problem is filed under the loop's first alias in the file. A
                // loop of 7 shows 5 names and "...".
                std::sort(component.begin(), component.end());
                QStringList names;
                for (const int member : qAsConst(component)) {
                    looped[size_t(member)] = true;
                    if (names.size() < 5)
                        names.append(text(graph.entry(member).key));
                }
                if (component.size() > names.size())
                    names.append(QStringLiteral("..."));
                add(component.first(), tr("the aliases %1 name each other in a loop: Postfix expands them %2 levels "
                                          "deep and bounces the mail \"alias database loop\" (5.4.6)")
                                               .arg(names.join(QStringLiteral(", "))).arg(limit));
                continue;
            }
            // Named aliases are done before their namers: the longest chain
            // of names below u is known.
            int deepest = 1;
            // Children are finished by now, so one step up is enough: for a naming b naming c the
            // heights become 3, 2 and 1, and if c sends on, so do b and a. Looped children have no
            // height and are passed over.
            bool sent = sendsOn.at(u);
            for (const int child : named.at(u)) {
                if (!looped[size_t(child)])
                    deepest = std::max(deepest, std::min(height[size_t(child)], 1 << 24) + 1);
                sent = sent || sendsOn.at(child);
            }
            height[size_t(u)] = deepest;
            sendsOn[u] = sent;
        }
    }
    for (const int alias : qAsConst(aliases)) {
        if (looped[size_t(alias)] || height[size_t(alias)] < limit)
            continue;
        // Only the top of a deep chain: the aliases below it follow.
        const QVector<int> &namers = graph.namers(graph.entry(alias).key);
        // With a limit of 3 and a chain of four aliases, the heights are 4, 3, 2 and 1. The first
        // two reach the limit, but the second has a namer that does too, so only the first is
        // reported.
        const bool top = std::none_of(namers.cbegin(), namers.cend(), [&](int namer) {
            return namer != alias && !looped[size_t(namer)] && height[size_t(namer)] >= limit;
        });
        if (top) {
            add(alias, tr("mail to the alias %1 passes through %2 aliases nested in each other: Postfix bounces it "
                          "\"alias database loop\" (5.4.6) at %3 levels")
                               .arg(text(graph.entry(alias).key)).arg(height[size_t(alias)]).arg(limit));
        }
    }
}

// Users who get two copies: each list sent on as new mail (below an owner-
// alias or from an include file) is delivered with a duplicate filter of
// its own.
void DeliveryChecks::checkCopies()
{
    qint64 budget = copiesBudget;
    for (const int alias : qAsConst(aliases)) {
        // Without lists sent on there is a single message, whose duplicate filter already stops
        // second copies, so the costly expansion is left out.
        if (!sendsOn.at(alias) || budget <= 0)
            continue;
        const FinalTargets targets = expansion.expand(graph.entry(alias).key);
        // Charged after the expansion, so the last one may overrun the budget; aliases after it
        // are not looked at.
        budget -= targets.size();
        QHash<QString, int> copies;
        QStringList twice;
        for (const FinalTarget &target : targets) {
            // Comparing with 2 lists a user once, at the second copy, however many follow.
            if (target.kind == FinalTarget::Mailbox && ++copies[target.text] == 2)
                twice.append(target.text);
        }
        if (!twice.isEmpty()) {
            add(alias, tr("mail to the alias %1 reaches %2 more than once: lists sent on as new mail (below an "
                          "owner- alias or from an include file) each deliver a copy")
                               .arg(text(graph.entry(alias).key), twice.join(QStringLiteral(", "))));
        }
    }
}
