#include "core/import/aliasfactor.h"
#include "core/import/bytehash.h"
#include "core/table/fieldpool.h"

#include <QHash>
#include <QMultiHash>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

const int firstMember = 2; // after the kind and the name or key

// The lists are worked on as numbers, one for each distinct field, so that
// finding shared runs compares and hashes numbers, not texts.
using IdRow = QVector<int>;
enum : int { AliasKind, RuleKind };

// Appends a field to CSV text, in double quotes when it holds a comma.
void appendField(QByteArray &text, std::string_view field)
{
    const bool quoted = field.find(',') != std::string_view::npos;
    if (quoted)
        text += '"';
    text.append(field.data(), int(field.size()));
    if (quoted)
        text += '"';
}

// Pieces of the table's text come to be this large when written.
const int pieceSize = 1 << 20;

} // namespace

class AliasFactoring::Factoring
{
public:
    Factoring()
    {
        for (const char *kind : { "A", "R", "C", "B" })
            idOf(kind);
    }

    // Takes the rows of whole lines of the table's text.
    void add(const QByteArray &text)
    {
        std::vector<FieldPool::Text> fields;
        const char *p = text.constData();
        const char *const end = p + text.size();
        while (p < end) {
            const char *lineEnd = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            if (!lineEnd)
                lineEnd = end;
            fields.clear();
            // Quotes only enclose a field that holds a comma: no field holds one.
            bool quoted = false;
            const char *field = p;
            for (const char *c = p; c <= lineEnd && p < lineEnd; ++c) {
                if (c < lineEnd && *c == '"') {
                    quoted = !quoted;
                } else if (c == lineEnd || (*c == ',' && !quoted)) {
                    const bool inQuotes = c - field >= 2 && *field == '"';
                    fields.push_back(inQuotes ? FieldPool::Text{ field + 1, int(c - field - 2) }
                                              : FieldPool::Text{ field, int(c - field) });
                    field = c + 1;
                }
            }
            IdRow ids(int(fields.size()));
            pool.intern(fields.data(), int(fields.size()), ids.data());
            fieldsBefore += ids.size();
            // Lists are written again from their fields, the other rows as
            // they came.
            if (ids.size() > firstMember && ids.at(0) == AliasKind) {
                lines.append(Line{ 0, 0, int(ids.size()) });
                lists.append(idRows.size());
                idRows.append(ids);
            } else {
                lines.append(Line{ int(others.size()), int(lineEnd - p), int(ids.size()) });
                others.append(p, int(lineEnd - p));
                idRows.append(IdRow());
            }
            p = lineEnd + 1;
        }
    }

    // Identical whole lists; then shared starts and ends, and runs after
    // a first member of the list's own, in alias rows and in the rules
    // made so far (which nests rules).
    void run()
    {
        share(Pass{ "list:", Pass::Whole, 0 });
        share(Pass{ "head:", Pass::Start, 0 });
        share(Pass{ "tail:", Pass::End, 0 });
        share(Pass{ "part:", Pass::Start, 1 });
        reuse();
    }

    // The table with the rules placed before the first row that uses
    // them, as CSV text given in pieces of whole lines.
    FactorResult finish(const std::function<void(const QByteArray &piece)> &give)
    {
        QMultiHash<int, int> before; // table row: rules to place before it
        for (int i = rules.size() - 1; i >= 0; --i)
            before.insert(rules.at(i).anchor, i);
        // Room not written costs address space only.
        QByteArray text;
        text.reserve(2 * pieceSize);
        qint64 fields = 0;
        const auto append = [&](const IdRow &row) {
            for (int i = 0; i < row.size(); ++i) {
                if (i > 0)
                    text += ',';
                appendField(text, textOf(row.at(i)));
            }
            text += '\n';
            fields += row.size();
        };
        for (int r = 0; r < lines.size(); ++r) {
            for (auto it = before.constFind(r); it != before.constEnd() && it.key() == r; ++it)
                append(rules.at(*it).row);
            if (!idRows.at(r).isEmpty()) {
                append(idRows.at(r));
            } else {
                text.append(others.constData() + lines.at(r).at, lines.at(r).size);
                text += '\n';
                fields += lines.at(r).fields;
            }
            if (text.size() >= pieceSize) {
                give(text);
                text = QByteArray();
                text.reserve(2 * pieceSize);
            }
        }
        if (!text.isEmpty())
            give(text);
        FactorResult result;
        result.rules = rules.size();
        result.fieldsSaved = fieldsBefore - fields;
        return result;
    }

private:
    struct Rule
    {
        IdRow row;
        int anchor; // the first table row that uses it
    };

    // The number of a field, new ones numbered as they come.
    int idOf(std::string_view field) { return pool.intern(field.data(), int(field.size())); }
    std::string_view textOf(int id) const { return std::string_view(pool.data(id), size_t(pool.size(id))); }

    // A list is a table row (id >= 0) or a rule made here (id < 0).
    IdRow &row(int id) { return id >= 0 ? idRows[id] : rules[-id - 1].row; }
    int anchor(int id) const { return id >= 0 ? id : rules.at(-id - 1).anchor; }

    // What a pass looks for: whole lists, or runs at the start (after
    // skip members) or at the end.
    struct Pass
    {
        const char *prefix;
        enum Mode { Whole, Start, End } mode;
        int skip;
    };

    // What groups the lists that may share a run: the members of the
    // row from from to to; none (from == to) for a list too short for one.
    static std::pair<int, int> groupRange(const IdRow &row, const Pass &pass)
    {
        const int from = pass.mode == Pass::End ? row.size() - 2 : firstMember + pass.skip;
        if (from < firstMember + pass.skip || row.size() < from + 2)
            return { 0, 0 };
        return { from, pass.mode == Pass::Whole ? row.size() : from + 2 };
    }

    // The lists of ids that share their group key in a pass, each group
    // in the order of ids and the groups in the order of their first
    // list. Sorted rather than hashed: a hash of a hundred thousand keys
    // costs an allocation or two for each.
    QVector<QVector<int>> groupsOf(const QVector<int> &ids, const Pass &pass)
    {
        struct Keyed
        {
            int place; // in ids
            const int *key;
            int size;
            quint64 hash; // sorted by first: equal keys hash alike
        };
        std::vector<Keyed> keyed;
        keyed.reserve(size_t(ids.size()));
        for (int place = 0; place < ids.size(); ++place) {
            const IdRow &list = row(ids.at(place));
            const auto range = groupRange(list, pass);
            if (range.first < range.second)
            {
                const int size = range.second - range.first;
                const int *key = list.constData() + range.first;
                keyed.push_back(Keyed{ place, key, size, hashBytes(key, sizeof(int) * size_t(size)) });
            }
        }
        // By hash alone: keys that differ and hash alike (once in 2^64)
        // may then split a group, which only shares less.
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
            return a.hash != b.hash ? a.hash < b.hash : a.size < b.size;
        });
        const auto same = [](const Keyed &a, const Keyed &b) {
            return a.size == b.size && std::memcmp(a.key, b.key, sizeof(int) * size_t(a.size)) == 0;
        };
        // Only groups of two lists or more can share a run.
        std::vector<std::pair<int, int>> runs; // first place, its start in keyed
        for (size_t start = 0, end; start < keyed.size(); start = end) {
            end = start + 1;
            while (end < keyed.size() && same(keyed[start], keyed[end]))
                ++end;
            if (end - start >= 2)
                runs.emplace_back(keyed[start].place, int(start));
        }
        std::sort(runs.begin(), runs.end());
        QVector<QVector<int>> groups;
        groups.reserve(int(runs.size()));
        for (const auto &run : runs) {
            QVector<int> group;
            for (size_t k = size_t(run.second); k < keyed.size() && same(keyed[size_t(run.second)], keyed[k]); ++k)
                group.append(ids.at(keyed[k].place));
            groups.append(group);
        }
        return groups;
    }

    // How many members the lists of a group share.
    int sharedLength(const QVector<int> &ids, const Pass &pass)
    {
        const IdRow &first = row(ids.first());
        if (pass.mode == Pass::Whole)
            return first.size() - firstMember;
        if (pass.mode == Pass::Start) {
            int end = first.size();
            for (int id : ids) {
                const IdRow &other = row(id);
                int i = firstMember + pass.skip;
                while (i < end && i < other.size() && other.at(i) == first.at(i))
                    ++i;
                end = i;
            }
            return end - firstMember - pass.skip;
        }
        int length = first.size() - firstMember;
        for (int id : ids) {
            const IdRow &other = row(id);
            int n = 0;
            while (n < length && n < other.size() - firstMember
                   && other.at(other.size() - 1 - n) == first.at(first.size() - 1 - n))
                ++n;
            length = n;
        }
        return length;
    }

    static int runStart(const IdRow &row, const Pass &pass, int length)
    {
        return pass.mode == Pass::End ? row.size() - length : firstMember + pass.skip;
    }

    void share(const Pass &pass)
    {
        QVector<int> ids = lists;
        for (int i = 0; i < rules.size(); ++i)
            ids.append(-i - 1);
        for (const QVector<int> &group : groupsOf(ids, pass)) {
            const int users = group.size();
            const int length = sharedLength(group, pass);
            if (length < 2)
                continue;
            // A rule holding just the shared run serves the others, which
            // costs nothing.
            const auto whole = std::find_if(group.cbegin(), group.cend(), [&](int id) {
                return id < 0 && runStart(row(id), pass, length) == firstMember
                        && row(id).size() == firstMember + length;
            });
            // Otherwise each user trades length fields for one; the rule
            // costs the kind, the key and the fields.
            const qint64 gain = qint64(users) * (length - 1) - (length + 2);
            if (whole == group.cend() && gain <= 0)
                continue;
            if (whole != group.cend()) {
                const int ruleKey = row(*whole).at(1);
                int &ruleAnchor = rules[-*whole - 1].anchor;
                for (int id : group) {
                    if (id != *whole) {
                        use(id, ruleKey, runStart(row(id), pass, length), length);
                        ruleAnchor = std::min(ruleAnchor, anchor(id));
                    }
                }
                continue;
            }
            const IdRow &model = row(group.first());
            const IdRow run = model.mid(runStart(model, pass, length), length);
            // The same run in another place may have a rule already.
            const QByteArray content(reinterpret_cast<const char *>(run.constData()), int(sizeof(int)) * run.size());
            const int known = ruleByContent.value(content, -1);
            if (known < 0) {
                Rule rule;
                rule.row = IdRow{ RuleKind, makeKey(pass.prefix, group) } + run;
                rule.anchor = lines.size();
                ruleByContent.insert(content, rules.size());
                rules.append(rule);
            }
            const int r = known >= 0 ? known : rules.size() - 1;
            const int ruleKey = rules.at(r).row.at(1);
            for (int id : group) {
                use(id, ruleKey, runStart(row(id), pass, length), length);
                rules[r].anchor = std::min(rules.at(r).anchor, anchor(id));
            }
        }
    }

    // Every run of members that a rule holds, wherever a list holds it,
    // gives way to the rule's key: the longest rule first.
    void reuse()
    {
        QHash<int, QVector<int>> byFirst; // rules by their first member, longest first
        for (int i = 0; i < rules.size(); ++i)
            byFirst[rules.at(i).row.at(firstMember)].append(i);
        for (QVector<int> &candidates : byFirst) {
            std::sort(candidates.begin(), candidates.end(),
                      [this](int a, int b) { return rules.at(a).row.size() > rules.at(b).row.size(); });
        }
        QVector<int> ids = lists;
        for (int i = 0; i < rules.size(); ++i)
            ids.append(-i - 1);
        for (int id : qAsConst(ids)) {
            for (int at = firstMember; at < row(id).size(); ++at) {
                const auto candidates = byFirst.constFind(row(id).at(at));
                if (candidates == byFirst.constEnd())
                    continue;
                for (int r : *candidates) {
                    const IdRow &members = rules.at(r).row;
                    const int length = members.size() - firstMember;
                    const IdRow &list = row(id);
                    if (id == -r - 1 || at + length > list.size()
                        || !std::equal(members.cbegin() + firstMember, members.cend(), list.cbegin() + at))
                        continue;
                    use(id, members.at(1), at, length);
                    rules[r].anchor = std::min(rules.at(r).anchor, anchor(id));
                    break;
                }
            }
        }
    }

    // The list id puts key in place of its length members from from.
    void use(int id, int key, int from, int length)
    {
        IdRow &user = row(id);
        user.replace(from, key);
        user.remove(from + 1, length - 1);
    }

    // A key named after the first alias using it (or after the rule that
    // does), found nowhere else: list:staff, head:staff~2.
    int makeKey(const char *prefix, const QVector<int> &group)
    {
        const int first = *std::min_element(group.cbegin(), group.cend(),
                                             [this](int a, int b) { return anchor(a) < anchor(b); });
        const std::string name0(textOf(row(first).at(1)));
        std::string_view name = name0;
        if (first < 0) {
            name = name.substr(name.find(':') + 1);
            name = name.substr(0, name.find('~'));
        }
        const std::string key = prefix + std::string(name);
        std::string unique = key;
        for (int n = 2; pool.find(unique.data(), int(unique.size())) >= 0; ++n)
            unique = key + '~' + std::to_string(n);
        return idOf(unique);
    }

    struct Line
    {
        int at;     // where in others a row that is no list starts
        int size;   // without its line break
        int fields; // as read
    };

    QByteArray others; // the rows that are no lists
    QVector<Line> lines;
    qint64 fieldsBefore = 0;
    // Every field of the table and every key made, by number.
    FieldPool pool;
    QVector<int> lists; // alias rows with members
    QVector<IdRow> idRows; // by table row, those of lists
    QVector<Rule> rules;
    QHash<QByteArray, int> ruleByContent; // a rule's members (their numbers' bytes): its index
};

AliasFactoring::AliasFactoring()
    : factoring(new Factoring),
      worker([this](const PieceWorker::Next &next) {
          for (QByteArray piece = next(); !piece.isEmpty(); piece = next())
              factoring->add(piece);
      })
{
}

AliasFactoring::~AliasFactoring() = default;

FactorResult AliasFactoring::finish(const std::function<void(const QByteArray &piece)> &give)
{
    worker.finish();
    factoring->run();
    return factoring->finish(give);
}
