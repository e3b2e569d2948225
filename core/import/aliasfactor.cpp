#include "core/import/aliasfactor.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

const QString aliasKind = QStringLiteral("A");
const QString ruleKind = QStringLiteral("R");
const int firstMember = 2; // after the kind and the name or key

class Factoring
{
public:
    explicit Factoring(TextTable &table) : table(table)
    {
        taken = { aliasKind, ruleKind, QStringLiteral("C"), QStringLiteral("B") };
        for (int r = 0; r < table.size(); ++r) {
            const TextRow &row = table.at(r);
            for (const QString &field : row)
                taken.insert(field);
            if (row.size() > firstMember && row.at(0) == aliasKind)
                lists.append(r);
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
                out.append(rules.at(*it).row);
            out.append(std::move(table[r]));
        }
        table.swap(out);
        return result;
    }

private:
    struct Rule
    {
        TextRow row;
        int anchor; // the first table row that uses it
    };

    // A list is a table row (id >= 0) or a rule made here (id < 0).
    TextRow &row(int id) { return id >= 0 ? table[id] : rules[-id - 1].row; }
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
    static QString groupKey(const TextRow &row, const Pass &pass)
    {
        const int from = pass.mode == Pass::End ? row.size() - 2 : firstMember + pass.skip;
        if (from < firstMember + pass.skip || row.size() < from + 2)
            return QString();
        const int to = pass.mode == Pass::Whole ? row.size() : from + 2;
        int size = 0;
        for (int i = from; i < to; ++i)
            size += row.at(i).size() + 1;
        QString key;
        key.reserve(size);
        for (int i = from; i < to; ++i) {
            key += row.at(i);
            key += QChar(0x1f);
        }
        return key;
    }

    // How many members the lists of a group share.
    int sharedLength(const QVector<int> &ids, const Pass &pass)
    {
        const TextRow &first = row(ids.first());
        if (pass.mode == Pass::Whole)
            return first.size() - firstMember;
        if (pass.mode == Pass::Start) {
            int end = first.size();
            for (int id : ids) {
                const TextRow &other = row(id);
                int i = firstMember + pass.skip;
                while (i < end && i < other.size() && other.at(i) == first.at(i))
                    ++i;
                end = i;
            }
            return end - firstMember - pass.skip;
        }
        int length = first.size() - firstMember;
        for (int id : ids) {
            const TextRow &other = row(id);
            int n = 0;
            while (n < length && n < other.size() - firstMember
                   && other.at(other.size() - 1 - n) == first.at(first.size() - 1 - n))
                ++n;
            length = n;
        }
        return length;
    }

    static int runStart(const TextRow &row, const Pass &pass, int length)
    {
        return pass.mode == Pass::End ? row.size() - length : firstMember + pass.skip;
    }

    void share(const Pass &pass)
    {
        QHash<QString, QVector<int>> groups;
        QVector<QString> order; // groups in the order of their first list
        QVector<int> ids = lists;
        for (int i = 0; i < rules.size(); ++i)
            ids.append(-i - 1);
        for (int id : qAsConst(ids)) {
            const QString key = groupKey(row(id), pass);
            if (key.isEmpty())
                continue;
            QVector<int> &group = groups[key];
            if (group.isEmpty())
                order.append(key);
            group.append(id);
        }
        for (const QString &key : qAsConst(order)) {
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
                const QString ruleKey = row(*whole).at(1);
                int &ruleAnchor = rules[-*whole - 1].anchor;
                for (int id : group) {
                    if (id != *whole) {
                        use(id, ruleKey, runStart(row(id), pass, length), length);
                        ruleAnchor = std::min(ruleAnchor, anchor(id));
                    }
                }
                continue;
            }
            const TextRow &model = row(group.first());
            const TextRow run = model.mid(runStart(model, pass, length), length);
            // The same run in another place may have a rule already.
            const QString content = groupKey(TextRow{ ruleKind, QString() } + run, Pass{ QString(), Pass::Whole, 0 });
            const int known = ruleByContent.value(content, -1);
            if (known < 0) {
                Rule rule;
                rule.row = TextRow{ ruleKind, makeKey(pass.prefix, group) } + run;
                rule.anchor = table.size();
                ruleByContent.insert(content, rules.size());
                rules.append(rule);
            }
            const int r = known >= 0 ? known : rules.size() - 1;
            const QString ruleKey = rules.at(r).row.at(1);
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
        QHash<QString, QVector<int>> byFirst; // rules by their first member, longest first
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
                    const TextRow &members = rules.at(r).row;
                    const int length = members.size() - firstMember;
                    const TextRow &list = row(id);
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
    void use(int id, const QString &key, int from, int length)
    {
        TextRow &user = row(id);
        user.replace(from, key);
        user.remove(from + 1, length - 1);
    }

    // A key named after the first alias using it (or after the rule that
    // does), found nowhere else: list:staff, head:staff~2.
    QString makeKey(const QString &prefix, const QVector<int> &group)
    {
        const int first = *std::min_element(group.cbegin(), group.cend(),
                                             [this](int a, int b) { return anchor(a) < anchor(b); });
        QString name = row(first).at(1);
        if (first < 0)
            name = name.mid(name.indexOf(QLatin1Char(':')) + 1).section(QLatin1Char('~'), 0, 0);
        const QString key = prefix + name;
        QString unique = key;
        for (int n = 2; taken.contains(unique); ++n)
            unique = key + QStringLiteral("~%1").arg(n);
        taken.insert(unique);
        return unique;
    }

    TextTable &table;
    QSet<QString> taken;
    QVector<int> lists; // alias rows with members
    QVector<Rule> rules;
    QHash<QString, int> ruleByContent; // a rule's fields (as groupKey joins them): its index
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
