#include "core/rules/ruleexpansion.h"

#include <QMap>

#include <algorithm>
#include <vector>

namespace {

// What applyRule answers instead of a count when it must stop.
enum : int {
    NeverSettles = -1, // the replacement holds the key, which stands elsewhere
    TooLarge = -2,     // the table would pass its field limit
};

} // namespace

// Substitutes every rule row ("R", key, replacement...) into all other rows,
// pass after pass in row order, until a pass replaces nothing. Rules apply
// to rule rows too, so
//     R,x,a  /  R,y,x,b  /  A,n,y
// first turns the second rule into R,y,a,b and then the alias into A,n,a,b.
bool RuleExpansion::expand()
{
    if (!expandDirectly() && !expandRenames())
        expandInSteps();
    return !failed;
}

void RuleExpansion::expandInSteps()
{
    QVector<int> ruleRowList;
    for (int r = 0; r < table.size(); ++r) {
        if (isRuleRow(table.at(r)))
            ruleRowList.append(r);
    }
    fieldIndex.build(table, ruleRowList, pool.count());
    // Rules rewrite each other within a pass, so a table that settles does
    // so in a few passes; this bound is far beyond that.
    const int maxPasses = qMin(table.size(), 1000) + 10;
    int passes = 0;
    qint64 passTotal = 0;
    QMap<int, QPair<int, qint64>> replaced; // by rule row: its key, fields replaced
    // The work is in the rule rows, so progress counts them, pass by pass
    // (rules that rewrite kinds may change how many there are).
    const qint64 ruleRowTotal = ruleRowList.size();
    do {
        ++passes;
        passTotal = 0;
        qint64 rulesDone = 0;
        for (int i = 0; i < table.size(); ++i) {
            const FieldRow &row = table.at(i);
            if (!isRuleRow(row))
                continue;
            if ((rulesDone++ & 0xff) == 0)
                progressed(rulesDone - 1, ruleRowTotal);
            const int key = row.at(1);
            fieldIndex.follow(key, table);
            const int count = applyRule(i, key, row.mid(2));
            if (count == NeverSettles || count == TooLarge || (count > 0 && passes >= maxPasses)) {
                failRule(i, key,
                         count == NeverSettles ? Failure::OwnKey
                         : count == TooLarge   ? Failure::TooLarge
                                               : Failure::Unsettled,
                         fieldIndex.limit());
                break;
            }
            passTotal += count;
            if (count > 0 && ruleDetails) {
                replaced[i].first = key;
                replaced[i].second += count;
            }
        }
    } while (passTotal > 0 && !failed);
    fieldIndex.clear();
    if (failed)
        return;
    reportRuleDetails(replaced);
}

void RuleExpansion::failRule(int ruleRow, int key, Failure why, qint64 fieldLimit)
{
    failed = true;
    const QString rule = pool.string(key);
    const QString row = rowNames.within(ruleRow + 1);
    QString text;
    switch (why) {
    case Failure::OwnKey:
        text = tr("Rule \"%1\" from %2 never settles: it brings back its own key. No aliases were made.").arg(rule, row);
        break;
    case Failure::TooLarge:
        text = tr("Rule \"%1\" from %2 makes the table too large (over %3 fields). No aliases were made.")
                       .arg(rule, row, QString::number(fieldLimit));
        break;
    case Failure::Unsettled:
        text = tr("Rule \"%1\" from %2 never settles: the rules keep changing each other. No aliases were made.")
                       .arg(rule, row);
        break;
    }
    failure = Message{ Message::Error, ruleRow + 1, text };
}

void RuleExpansion::reportRuleDetails(const QMap<int, QPair<int, qint64>> &replaced)
{
    for (auto rule = replaced.cbegin(); rule != replaced.cend(); ++rule) {
        const QString row = rowNames.within(rule.key() + 1);
        detailMessages.append(Message{ Message::Detail, rule.key() + 1,
               rule->second == 1 ? tr("Rule \"%1\" from %2 replaced 1 field.").arg(pool.string(rule->first), row)
                                 : tr("Rule \"%1\" from %2 replaced %3 fields.")
                                           .arg(pool.string(rule->first), row, QString::number(rule->second)) });
    }
}

// Replaces every field equal to key, in every row but the rule's own, by
// the fields of replacement, and answers how many fields it replaced.
int RuleExpansion::applyRule(int ruleRow, int key, const FieldRow &replacement)
{
    const QVector<int> &rows = fieldIndex.rowsWith(key);
    const bool bringsKeyBack = replacement.contains(key);
    // A rename, as rules that rewrite each other's keys make by the
    // thousand: rows keep their size and are changed in place.
    const bool rename = replacement.size() == 1 && !bringsKeyBack;
    std::vector<int> changed;
    if (!rename)
        changed.reserve(size_t(rows.size()));
    qint64 count = 0;
    FieldRow *rowData = table.data();
    for (const int r : rows) {
        if (r == ruleRow)
            continue;
        FieldRow &row = rowData[r];
        qint64 found = 0;
        if (rename) {
            for (int *field = row.data(), *end = field + row.size(); field != end; ++field) {
                if (*field == key) {
                    *field = replacement.first();
                    ++found;
                }
            }
        } else {
            // Each row is counted just before it is rebuilt, while it is in
            // the cache, and no row grows past the field limit.
            found = std::count(row.cbegin(), row.cend(), key);
            if (found == 0)
                continue;
            // Each replaced key would come back with the replacement, for ever.
            if (bringsKeyBack)
                return NeverSettles;
            if (!fieldIndex.grow(found * (replacement.size() - 1)))
                return TooLarge;
            const FieldRow old = std::move(row);
            row.reserve(old.size() + int(found) * (replacement.size() - 1));
            for (const int field : old) {
                if (field == key)
                    row += replacement;
                else
                    row.append(field);
            }
        }
        if (found > 0 && !rename)
            changed.push_back(r);
        count += found;
    }
    if (count == 0)
        return 0;
    const bool ownHoldsKey = table.at(ruleRow).contains(key);
    if (rename) {
        fieldIndex.renameRows(key, replacement.first(), ruleRow, ownHoldsKey);
    } else {
        fieldIndex.addRows(replacement, changed);
        fieldIndex.setRows(key, ownHoldsKey ? QVector<int>{ ruleRow } : QVector<int>());
    }
    return int(count);
}
