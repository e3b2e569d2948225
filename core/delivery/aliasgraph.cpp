/*
 * Turns the values of an alias file's entries into delivery targets and answers the opposite
 * question, which aliases name a given target. Values marked plain are split at their commas in
 * place, and the others go through the standard mail system's parser. Both answers are worked out
 * on demand inside const methods: parsed lists are kept for each alias, and the index of namers is
 * built whole on its first use. Calls on one graph from several threads therefore need a lock
 * around them.
 */
#include "core/delivery/aliasgraph.h"
#include "core/aliases/mailsystems.h"

#include <algorithm>
#include <cstring>

GraphTargets parseDeliveryTargets(const QByteArray &value)
{
    GraphTargets list;
    // The kind is carried over by its number, so both Kind enums must keep the same values in the
    // same order.
    for (const DeliveryTarget &target : MailSystems::standard().deliveryTargets(value))
        list.append(GraphTarget{ GraphTarget::Kind(target.kind), target.text.toUtf8() });
    return list;
}

namespace {

// What may stand in a plain value: not quotes, comments, brackets,
// escapes, colons or control characters.
constexpr struct PlainBytes
{
    bool byte[256] = {};
    constexpr PlainBytes()
    {
        // Bytes from 0x80 up count as plain, which lets UTF-8 names take the quick path.
        for (int c = 0x20; c < 0x100; ++c)
            byte[c] = c != 0x7f;
        for (const char *c = "\"\\()<>;:[]"; *c; ++c)
            byte[uchar(*c)] = false;
    }
} plainBytes;

// The parts between commas of a plain value (one whose blanks all follow
// commas), each given to take in turn without a string made for it; each
// is a target of its own. False, and nothing taken, for any other value.
template<typename Take>
bool forEachPlainPart(const QByteArray &value, Take take)
{
    const char *const s = value.constData();
    const int n = value.size();
    // The whole value is checked before the first take, so a caller that gets false can parse it
    // another way without seeing a target twice. "a, b" passes; "a b", "a ,b" and "a,  b" don't.
    for (int i = 0; i < n; ++i) {
        if (!plainBytes.byte[uchar(s[i])] || (s[i] == ' ' && (i == 0 || s[i - 1] != ',')))
            return false;
    }
    for (int from = 0; from < n;) {
        const char *comma = static_cast<const char *>(std::memchr(s + from, ',', size_t(n - from)));
        const int to = comma ? int(comma - s) : n;
        // The check above leaves at most one blank here. For "a, |b" the second part starts at 2,
        // its blank is skipped, and take gets "|b". Empty parts, as in "a,,b", are dropped.
        const int start = from < to && s[from] == ' ' ? from + 1 : from;
        if (start < to)
            take(s + start, to - start);
        from = to + 1;
    }
    return true;
}

bool plainTargets(const QByteArray &value, GraphTargets *list)
{
    return forEachPlainPart(value, [list](const char *s, int n) {
        GraphTarget target;
        if (s[0] == '|') {
            target.kind = GraphTarget::Command;
            target.text = QByteArray(s + 1, n - 1);
        } else {
            target.kind = s[0] == '/' ? GraphTarget::File : GraphTarget::Address;
            // The text is copied, as the list outlives this pass over the value. A file keeps its
            // slash, while a command loses its bar.
            target.text = QByteArray(s, n);
        }
        list->append(target);
    });
}

} // namespace

int AliasGraph::find(const QByteArray &key) const
{
    const AliasEntry *found = file.stored(key);
    return found ? int(found - file.entries().constData()) : -1;
}

QByteArray AliasGraph::fold(const QByteArray &name) const
{
    // Lowering byte by byte is right for ASCII only; other names are folded as characters by the
    // file's own rule.
    if (std::all_of(name.cbegin(), name.cend(), [](char c) { return uchar(c) < 0x80; }))
        return name.toLower();
    return file.foldedName(QString::fromUtf8(name)).toUtf8();
}

const GraphTargets &AliasGraph::targets(int alias) const
{
    if (!parsed[size_t(alias)]) {
        const AliasEntry &stored = entry(alias);
        GraphTargets &list = targetsOf[alias];
        // A failed plainTargets has added nothing to the list.
        if (!stored.plainMembers || !plainTargets(stored.valueBytes, &list))
            list = parseDeliveryTargets(stored.valueBytes);
        parsed[size_t(alias)] = true;
    }
    return targetsOf.at(alias);
}

void AliasGraph::forEachTarget(int alias, const std::function<void(const GraphTarget &)> &take) const
{
    const AliasEntry &stored = entry(alias);
    if (!parsed[size_t(alias)] && stored.plainMembers
        && forEachPlainPart(stored.valueBytes, [&](const char *s, int n) {
               GraphTarget target;
               if (s[0] == '|') {
                   target.kind = GraphTarget::Command;
                   // The text borrows the entry's bytes, so a taker that keeps it must make a deep
                   // copy.
                   target.text = QByteArray::fromRawData(s + 1, n - 1);
               } else {
                   target.kind = s[0] == '/' ? GraphTarget::File : GraphTarget::Address;
                   target.text = QByteArray::fromRawData(s, n);
               }
               take(target);
           }))
        return;
    for (const GraphTarget &target : targets(alias))
        take(target);
}

void AliasGraph::forEachAlias(const std::function<void(int)> &take) const
{
    const QVector<AliasEntry> &entries = file.entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).duplicate)
            take(i);
    }
}

QByteArray AliasGraph::reverseKey(const GraphTarget &target) const
{
    switch (target.kind) {
    case GraphTarget::Address: {
        QByteArray name = target.text;
        // "\bob" and "bob" get the same key.
        if (name.startsWith('\\'))
            name.remove(0, 1);
        return fold(name);
    }
    case GraphTarget::Include:
        return ":include:" + target.text;
    default:
        return QByteArray();
    }
}

const QVector<int> &AliasGraph::namers(const QByteArray &key) const
{
    if (!reversed) {
        const auto file = [this](const QByteArray &key, int alias) {
            auto found = namedBy.find(key);
            // The key may only borrow its bytes, so the index stores a copy of its own.
            if (found == namedBy.end())
                found = namedBy.insert(QByteArray(key.constData(), key.size()), QVector<int>());
            // Aliases come in rising order, so looking at the last one is enough to file "bob,
            // Bob" once.
            if (found->isEmpty() || found->last() != alias)
                found->append(alias);
        };
        forEachAlias([&](int alias) {
            // Most values are plain: their names are filed as they stand
            // when already folded, without a string made for each.
            const AliasEntry &stored = entry(alias);
            if (stored.plainMembers && !parsed[size_t(alias)]
                && forEachPlainPart(stored.valueBytes, [&](const char *s, int n) {
                       if (s[0] == '|' || s[0] == '/')
                           return;
                       const bool folded = std::none_of(s, s + n, [](char c) { return (c >= 'A' && c <= 'Z') || uchar(c) >= 0x80; });
                       file(folded ? QByteArray::fromRawData(s, n) : fold(QByteArray(s, n)), alias);
                   }))
                return;
            for (const GraphTarget &target : targets(alias)) {
                const QByteArray key = reverseKey(target);
                if (!key.isEmpty())
                    file(key, alias);
            }
        });
        reversed = true;
    }
    static const QVector<int> none;
    // The key is looked up as given, so it must be folded already, as reverseKey returns it.
    const auto found = namedBy.constFind(key);
    return found == namedBy.constEnd() ? none : *found;
}
