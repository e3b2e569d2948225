#include "core/import/aliasfactor.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

const QString aliasKind = QStringLiteral("A");
const QString ruleKind = QStringLiteral("R");
const int firstMember = 2; // after the kind and the name or key

// The lists are worked on as numbers, one for each distinct field, so that
// finding shared runs compares and hashes numbers, not texts.
using IdRow = QVector<int>;

class Factoring
{
public:
    explicit Factoring(TextTable &table) : table(table), idRows(table.size())
    {
        for (const QString &kind : { aliasKind, ruleKind, QStringLiteral("C"), QStringLiteral("B") })
            idOf(kind);
        for (int r = 0; r < table.size(); ++r) {
            const TextRow &row = table.at(r);
            IdRow ids;
            ids.reserve(row.size());
            for (const QString &field : row)
                ids.append(idOf(field));
            if (row.size() > firstMember && row.at(0) == aliasKind) {
                lists.append(r);
                idRows[r] = ids;
            }
        }
    }

    // Identical whole lists; then shared starts and ends, and runs after
    // a first member of the list's own, in alias rows and in the rules
    // made so far (which nests rules).
    void run()
    {
        share(Pass{ QStringLiteral("list:"), Pass::Whole, 0 });
        share(Pass{ QStringLiteral("head:"), Pass::Start, 0 });
        share(Pass{ QStringLiteral("tail:"), Pass::End, 0 });
        share(Pass{ QStringLiteral("part:"), Pass::Start, 1 });
        reuse();
    }

    // The rules placed before the first row that uses them.
    FactorResult finish()
    {
        FactorResult result;
        result.rules = rules.size();
        if (rules.isEmpty())
            return result;
        QMultiHash<int, int> before; // table row: rules to place before it
        for (int i = rules.size() - 1; i >= 0; --i)
            before.insert(rules.at(i).anchor, i);
        TextTable out;
        out.reserve(table.size() + rules.size());
        for (int r = 0; r < table.size(); ++r) {
            for (auto it = before.constFind(r); it != before.constEnd() && it.key() == r; ++it)
                out.append(textOf(rules.at(*it).row));
            out.append(idRows.at(r).isEmpty() ? std::move(table[r]) : textOf(idRows.at(r)));
        }
        table.swap(out);
        return result;
    }

private:
    struct Rule
    {
        IdRow row;
        int anchor; // the first table row that uses it
    };

    // The number of a field, new ones numbered as they come.
    int idOf(const QString &field)
    {
        const auto it = ids.constFind(field);
        if (it != ids.constEnd())
            return *it;
        texts.append(field);
        ids.insert(field, texts.size() - 1);
        return texts.size() - 1;
    }

    TextRow textOf(const IdRow &row) const
    {
        TextRow text;
        text.reserve(row.size());
        for (int id : row)
            text.append(texts.at(id));
        return text;
    }

    // A list is a table row (id >= 0) or a rule made here (id < 0).
    IdRow &row(int id) { return id >= 0 ? idRows[id] : rules[-id - 1].row; }
    int anchor(int id) const { return id >= 0 ? id : rules.at(-id - 1).anchor; }

    // What a pass looks for: whole lists, or runs at the start (after
    // skip members) or at the end.
    struct Pass
    {
        QString prefix;
        enum Mode { Whole, Start, End } mode;
        int skip;
    };

    // What groups the lists that may share a run; empty for a list too
    // short for one.
    static QByteArray groupKey(const IdRow &row, const Pass &pass)
    {
        const int from = pass.mode == Pass::End ? row.size() - 2 : firstMember + pass.skip;
        if (from < firstMember + pass.skip || row.size() < from + 2)
            return QByteArray();
        const int to = pass.mode == Pass::Whole ? row.size() : from + 2;
        return QByteArray(reinterpret_cast<const char *>(row.constData() + from), int(sizeof(int)) * (to - from));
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
        QHash<QByteArray, QVector<int>> groups;
        QVector<QByteArray> order; // groups in the order of their first list
        QVector<int> ids = lists;
        for (int i = 0; i < rules.size(); ++i)
            ids.append(-i - 1);
        for (int id : qAsConst(ids)) {
            const QByteArray key = groupKey(row(id), pass);
            if (key.isEmpty())
                continue;
            QVector<int> &group = groups[key];
            if (group.isEmpty())
                order.append(key);
            group.append(id);
        }
        for (const QByteArray &key : qAsConst(order)) {
            const QVector<int> &group = groups.value(key);
            const int users = group.size();
            if (users < 2)
                continue;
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
            const QByteArray content = groupKey(IdRow{ 0, 0 } + run, Pass{ QString(), Pass::Whole, 0 });
            const int known = ruleByContent.value(content, -1);
            if (known < 0) {
                Rule rule;
                rule.row = IdRow{ idOf(ruleKind), makeKey(pass.prefix, group) } + run;
                rule.anchor = table.size();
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
    int makeKey(const QString &prefix, const QVector<int> &group)
    {
        const int first = *std::min_element(group.cbegin(), group.cend(),
                                             [this](int a, int b) { return anchor(a) < anchor(b); });
        QString name = texts.at(row(first).at(1));
        if (first < 0)
            name = name.mid(name.indexOf(QLatin1Char(':')) + 1).section(QLatin1Char('~'), 0, 0);
        const QString key = prefix + name;
        QString unique = key;
        for (int n = 2; ids.contains(unique); ++n)
            unique = key + QStringLiteral("~%1").arg(n);
        return idOf(unique);
    }

    TextTable &table;
    // Every field of the table and every key made: its number, and by
    // number its text.
    QHash<QString, int> ids;
    QVector<QString> texts;
    QVector<int> lists; // alias rows with members
    QVector<IdRow> idRows; // by table row, those of lists
    QVector<Rule> rules;
    QHash<QByteArray, int> ruleByContent; // a rule's fields (as groupKey joins them): its index
};

} // namespace

FactorResult factorMemberLists(TextTable &table)
{
    const auto fields = [&table] {
        qint64 count = 0;
        for (const TextRow &row : qAsConst(table))
            count += row.size();
        return count;
    };
    const qint64 before = fields();
    Factoring factoring(table);
    factoring.run();
    FactorResult result = factoring.finish();
    result.fieldsSaved = before - fields();
    return result;
}
