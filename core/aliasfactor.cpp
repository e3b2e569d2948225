#include "core/aliasfactor.h"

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
    explicit Factoring(Conversion::Table &table) : table(table)
    {
        taken = { aliasKind, ruleKind, QStringLiteral("C"), QStringLiteral("B") };
        for (int r = 0; r < table.size(); ++r) {
            const Conversion::Row &row = table.at(r);
            for (const QString &field : row)
                taken.insert(field);
            if (row.size() > firstMember && row.at(0) == aliasKind)
                lists.append(r);
        }
    }

    // Identical whole lists; then shared starts and ends, in alias rows
    // and in the rules made so far (which nests rules).
    void run()
    {
        share(QStringLiteral("list:"), wholeList, wholeLength, false);
        share(QStringLiteral("head:"), firstTwo, commonStart, false);
        share(QStringLiteral("tail:"), lastTwo, commonEnd, true);
    }

    // The rules placed before the first row that uses them.
    FactorResult finish()
    {
        FactorResult result;
        result.rules = rules.size();
        result.fieldsSaved = saved;
        if (rules.isEmpty())
            return result;
        QMultiHash<int, int> before; // table row: rules to place before it
        for (int i = rules.size() - 1; i >= 0; --i)
            before.insert(rules.at(i).anchor, i);
        Conversion::Table out;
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
        Conversion::Row row;
        int anchor; // the first table row that uses it
    };

    // A list is a table row (id >= 0) or a rule made here (id < 0).
    Conversion::Row &row(int id) { return id >= 0 ? table[id] : rules[-id - 1].row; }
    int anchor(int id) const { return id >= 0 ? id : rules.at(-id - 1).anchor; }

    // What groups the lists that may share a part, and how many members
    // they share at the start or the end.
    using GroupKey = QString (*)(const Conversion::Row &row);
    using Part = int (*)(const QVector<int> &ids, Factoring &self);

    static QString wholeList(const Conversion::Row &row)
    {
        QString key;
        for (int i = firstMember; i < row.size(); ++i)
            key += row.at(i) + QChar(0x1f);
        return key;
    }
    static QString firstTwo(const Conversion::Row &row)
    {
        return row.size() < firstMember + 2 ? QString() : row.at(firstMember) + QChar(0x1f) + row.at(firstMember + 1);
    }
    static QString lastTwo(const Conversion::Row &row)
    {
        return row.size() < firstMember + 2 ? QString() : row.at(row.size() - 2) + QChar(0x1f) + row.last();
    }
    static int wholeLength(const QVector<int> &ids, Factoring &self)
    {
        return self.row(ids.first()).size() - firstMember;
    }
    static int commonStart(const QVector<int> &ids, Factoring &self)
    {
        const Conversion::Row &first = self.row(ids.first());
        int end = first.size();
        for (int id : ids) {
            const Conversion::Row &other = self.row(id);
            int i = firstMember;
            while (i < end && i < other.size() && other.at(i) == first.at(i))
                ++i;
            end = i;
        }
        return end - firstMember;
    }
    static int commonEnd(const QVector<int> &ids, Factoring &self)
    {
        const Conversion::Row &first = self.row(ids.first());
        int length = first.size() - firstMember;
        for (int id : ids) {
            const Conversion::Row &other = self.row(id);
            int n = 0;
            while (n < length && n < other.size() - firstMember && other.at(other.size() - 1 - n) == first.at(first.size() - 1 - n))
                ++n;
            length = n;
        }
        return length;
    }

    void share(const QString &prefix, GroupKey groupKey, Part part, bool atEnd)
    {
        QHash<QString, QVector<int>> groups;
        QVector<QString> order; // groups in the order of their first list
        QVector<int> ids = lists;
        for (int i = 0; i < rules.size(); ++i)
            ids.append(-i - 1);
        for (int id : qAsConst(ids)) {
            const QString key = groupKey(row(id));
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
            const int length = part(group, *this);
            // Each user trades length fields for one; the rule costs the
            // kind, the key and the fields.
            const qint64 gain = qint64(users) * (length - 1) - (length + 2);
            if (length < 2 || gain <= 0)
                continue;
            // A rule holding just the shared part serves the others.
            const auto whole = std::find_if(group.cbegin(), group.cend(), [&](int id) {
                return id < 0 && row(id).size() == firstMember + length;
            });
            if (whole != group.cend()) {
                const QString ruleKey = row(*whole).at(1);
                int &ruleAnchor = rules[-*whole - 1].anchor;
                for (int id : group) {
                    if (id != *whole) {
                        use(id, ruleKey, length, atEnd);
                        ruleAnchor = std::min(ruleAnchor, anchor(id));
                    }
                }
                saved += qint64(users - 1) * (length - 1);
                continue;
            }
            Rule rule;
            rule.row = Conversion::Row{ ruleKind, QString() };
            const Conversion::Row &model = row(group.first());
            rule.row.append(model.mid(atEnd ? model.size() - length : firstMember, length));
            rule.row[1] = makeKey(prefix, group);
            rule.anchor = table.size();
            for (int id : group) {
                use(id, rule.row.at(1), length, atEnd);
                rule.anchor = std::min(rule.anchor, anchor(id));
            }
            saved += gain;
            rules.append(rule);
        }
    }

    // The list id puts key in place of its first or last length members.
    void use(int id, const QString &key, int length, bool atEnd)
    {
        Conversion::Row &user = row(id);
        const int from = atEnd ? user.size() - length : firstMember;
        user.replace(from, key);
        user.remove(from + 1, length - 1);
    }

    // A key from the names of the aliases using it, found nowhere else.
    QString makeKey(const QString &prefix, const QVector<int> &group)
    {
        QStringList names;
        for (int id : group) {
            if (id >= 0)
                names.append(table.at(id).at(1));
        }
        QString key = prefix;
        if (names.isEmpty())
            key += QStringLiteral("shared");
        else if (names.size() == 1)
            key += names.first();
        else if (names.size() == 2)
            key += names.at(0) + QLatin1Char('+') + names.at(1);
        else
            key += names.first() + QStringLiteral("+%1more").arg(names.size() - 1);
        QString unique = key;
        for (int n = 2; taken.contains(unique); ++n)
            unique = key + QStringLiteral("~%1").arg(n);
        taken.insert(unique);
        return unique;
    }

    Conversion::Table &table;
    QSet<QString> taken;
    QVector<int> lists; // alias rows with members
    QVector<Rule> rules;
    qint64 saved = 0;
};

} // namespace

FactorResult factorMemberLists(Conversion::Table &table)
{
    Factoring factoring(table);
    factoring.run();
    return factoring.finish();
}
