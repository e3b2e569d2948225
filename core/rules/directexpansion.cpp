#include "core/rules/ruleexpansion.h"

#include <QMap>

namespace {

// Expansion sizes saturate here instead of overflowing.
const qint64 sizeCap = qint64(1) << 60;

qint64 addSizes(qint64 a, qint64 b)
{
    return qMin(a + b, sizeCap);
}

} // namespace

// Expands every rule once, in one visit of each row, where that gives
// exactly the rows of the pass-by-pass steps: when every key is given once,
// no key is a row kind (so no row changes kind and no row becomes a rule),
// and no key leads back to itself through the rules. Then the steps end
// with every key, wherever it stands but as its own rule's key, replaced by
// its full expansion, which this computes directly. Chains and stars of
// thousands of rules cost what their result costs.
//
// Alias rows, the bulk of a table, are left as read when their kind and
// name are no key: their members are expanded only as they are read (see
// keyRows), which spares memory the size of the expanded table.
//
// Answers false, with the table untouched, when the steps are needed.
bool RuleExpansion::expandDirectly()
{
    QVector<int> ruleOf(pool.count(), -1); // by field: the index of its rule in rules
    QVector<int> rules;                     // rule rows
    QVector<bool> kinds(pool.count(), false);
    qint64 fields = 0;
    for (int r = 0; r < table.size(); ++r) {
        const FieldRow &row = table.at(r);
        if (row.isEmpty())
            return false;
        fields += row.size();
        kinds[row.at(0)] = true;
        if (!isRuleRow(row))
            continue;
        if (ruleOf.at(row.at(1)) >= 0)
            return false;
        ruleOf[row.at(1)] = rules.size();
        rules.append(r);
    }
    for (const int r : qAsConst(rules)) {
        if (kinds.at(table.at(r).at(1)))
            return false;
    }
    // The steps count a key's fields as each pass finds them: a key in the
    // list of a rule on an earlier line is counted again where that rule
    // put it, which one visit doesn't see.
    if (ruleDetails) {
        for (const int r : qAsConst(rules)) {
            const FieldRow &row = table.at(r);
            for (int f = 2; f < row.size(); ++f) {
                const int later = ruleOf.at(row.at(f));
                if (later >= 0 && rules.at(later) > r)
                    return false;
            }
        }
    }
    const auto ruleIndex = [&ruleOf](int field) { return ruleOf.at(field); };

    // Depth first through the keys each replacement holds, without
    // recursion (chains may be long): the size of every expansion, and an
    // order in which each rule comes after the rules its replacement uses.
    enum State : char { Unseen, Open, Done };
    QVector<State> state(rules.size(), Unseen);
    QVector<qint64> size(rules.size(), 0);
    QVector<int> order;
    order.reserve(rules.size());
    struct Step { int rule; int field; };
    QVector<Step> stack;
    for (int first = 0; first < rules.size(); ++first) {
        if (state.at(first) != Unseen)
            continue;
        stack.append({ first, 2 });
        state[first] = Open;
        while (!stack.isEmpty()) {
            Step &step = stack.last();
            const FieldRow &row = table.at(rules.at(step.rule));
            if (step.field == row.size()) {
                const int done = step.rule;
                state[done] = Done;
                order.append(done);
                stack.removeLast();
                if (!stack.isEmpty()) {
                    size[stack.last().rule] = addSizes(size.at(stack.last().rule), size.at(done));
                    ++stack.last().field;
                }
                continue;
            }
            const int used = ruleIndex(row.at(step.field));
            if (used < 0) {
                size[step.rule] = addSizes(size.at(step.rule), 1);
                ++step.field;
            } else if (state.at(used) == Done) {
                size[step.rule] = addSizes(size.at(step.rule), size.at(used));
                ++step.field;
            } else if (state.at(used) == Open) {
                return false; // the steps never settle; they say where
            } else {
                state[used] = Open;
                stack.append({ used, 2 });
            }
        }
    }

    // The steps stop a table that grows past the limit; so does this.
    qint64 finalFields = 0;
    for (int r = 0; r < table.size(); ++r) {
        const FieldRow &row = table.at(r);
        const int own = isRuleRow(row) ? 1 : -1;
        for (int f = 0; f < row.size(); ++f) {
            const int used = f == own ? -1 : ruleIndex(row.at(f));
            finalFields = addSizes(finalFields, used < 0 ? 1 : size.at(used));
        }
    }
    if (finalFields > FieldIndex::limitFor(fields))
        return false;

    // The fields each rule replaces are where its key stands in the table
    // as read: the rows that others' expansions give it hold no key.
    if (ruleDetails) {
        QMap<int, QPair<int, qint64>> replaced;
        for (int r = 0; r < table.size(); ++r) {
            const FieldRow &row = table.at(r);
            const int own = isRuleRow(row) ? 1 : -1;
            for (int f = 0; f < row.size(); ++f) {
                const int used = f == own ? -1 : ruleIndex(row.at(f));
                if (used < 0)
                    continue;
                QPair<int, qint64> &count = replaced[rules.at(used)];
                count.first = row.at(f);
                ++count.second;
            }
        }
        reportRuleDetails(replaced);
    }

    // Rules first, each after those it uses, so that a rule row's
    // replacement is its key's full expansion; then every other row.
    const auto expanded = [&](const FieldRow &row, int from) {
        qint64 length = from;
        bool changed = false;
        for (int f = from; f < row.size(); ++f) {
            const int used = ruleIndex(row.at(f));
            changed |= used >= 0;
            length += used < 0 ? 1 : size.at(used);
        }
        if (!changed)
            return row;
        FieldRow result;
        result.reserve(int(length));
        for (int f = 0; f < row.size(); ++f) {
            const int used = f < from ? -1 : ruleIndex(row.at(f));
            if (used < 0) {
                result.append(row.at(f));
            } else {
                const FieldRow &rule = table.at(rules.at(used));
                for (int i = 2; i < rule.size(); ++i)
                    result.append(rule.at(i));
            }
        }
        return result;
    };
    for (int rule : qAsConst(order))
        table[rules.at(rule)] = expanded(table.at(rules.at(rule)), 2);
    keyRowOf.fill(-1, pool.count());
    for (int r : qAsConst(rules))
        keyRowOf[table.at(r).at(1)] = r;
    for (int r = 0; r < table.size(); ++r) {
        const FieldRow &row = table.at(r);
        const bool lazy = row.size() >= 2 && row.at(0) == AliasKind && ruleIndex(row.at(1)) < 0;
        if (!lazy && !isRuleRow(row))
            table[r] = expanded(row, 0);
    }
    return true;
}
