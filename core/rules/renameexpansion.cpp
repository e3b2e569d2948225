#include "core/rules/ruleexpansion.h"

#include <QMap>

#include <vector>

namespace {

// Cells that hold the same value, as a tree of nodes: renaming a value
// joins its tree to the new value's, whatever the number of its cells.
class Names
{
public:
    // A node for each value, labelled with it, over cellsOf[value] cells.
    explicit Names(const std::vector<int> &cellsOf)
        : parent(cellsOf.size()), label(cellsOf.size()), cells(cellsOf.cbegin(), cellsOf.cend()),
          root(cellsOf.size())
    {
        for (size_t v = 0; v < cellsOf.size(); ++v)
            parent[v] = label[v] = root[v] = int(v);
    }

    int find(int node)
    {
        while (parent[size_t(node)] != node) {
            parent[size_t(node)] = parent[size_t(parent[size_t(node)])];
            node = parent[size_t(node)];
        }
        return node;
    }
    int valueOf(int node) { return label[size_t(find(node))]; }
    // How many cells hold value.
    qint64 cellsWith(int value) const { return cells[size_t(root[size_t(value)])]; }

    // A node of its own for one cell that holds value and must keep it.
    int setApart(int value)
    {
        const int node = int(parent.size());
        parent.push_back(node);
        label.push_back(value);
        cells.push_back(1);
        --cells[size_t(root[size_t(value)])];
        return node;
    }

    // Every cell that holds from now holds to, but the node kept, which
    // now alone holds from.
    void rename(int from, int to, int kept)
    {
        const int moved = root[size_t(from)];
        const int into = root[size_t(to)];
        root[size_t(from)] = kept;
        // The smaller tree below the larger: short paths.
        const bool below = cells[size_t(moved)] <= cells[size_t(into)];
        const int top = below ? into : moved;
        parent[size_t(below ? moved : into)] = top;
        cells[size_t(top)] = cells[size_t(moved)] + cells[size_t(into)];
        label[size_t(top)] = to;
        root[size_t(to)] = top;
    }

private:
    std::vector<int> parent;
    std::vector<int> label;
    std::vector<qint64> cells; // of a tree, at its top
    std::vector<int> root;     // by value: the top of the tree of its cells
};

} // namespace

// The steps for a table whose rules all rename one value to another
// (R, key, value) and never make a row a rule or a rule no rule: each rule
// then only changes which value some cells hold, and the cells of one value
// are renamed together, at once, instead of one by one. A table of 10k
// rules that all rename one key takes the rules' time, not rules × rows.
//
// Answers false, with the table untouched, when any rule is another kind.
bool RuleExpansion::expandRenames()
{
    // The values a rule can ever name come from the rules' own cells; none
    // may be the rule kind, which would turn rows into rules or back.
    QVector<int> ruleRowList;
    for (int r = 0; r < table.size(); ++r) {
        const FieldRow &row = table.at(r);
        if (!isRuleRow(row))
            continue;
        if (row.size() != 3 || row.at(1) == RuleKind || row.at(2) == RuleKind)
            return false;
        ruleRowList.append(r);
    }
    if (ruleRowList.isEmpty())
        return false;

    // The table's cells hold nodes from here on, at first each value's own.
    std::vector<int> cellsOf(size_t(pool.count()), 0);
    for (const FieldRow &row : qAsConst(table)) {
        for (const int field : row)
            ++cellsOf[size_t(field)];
    }
    Names names(cellsOf);

    const int maxPasses = qMin(table.size(), 1000) + 10;
    QMap<int, QPair<int, qint64>> replaced; // by rule row: its key, fields replaced
    qint64 passTotal = 0;
    for (int passes = 1; passes == 1 || passTotal > 0; ++passes) {
        passTotal = 0;
        for (int i = 0; i < ruleRowList.size(); ++i) {
            if ((i & 0xff) == 0)
                progressed(i, ruleRowList.size());
            const int r = ruleRowList.at(i);
            FieldRow &row = table[r];
            const int key = names.valueOf(row.at(1));
            const int value = names.valueOf(row.at(2));
            // The rule's own cells keep their values.
            const qint64 own = value == key ? 2 : 1;
            const qint64 count = names.cellsWith(key) - own;
            if (count == 0)
                continue;
            QString problem;
            if (value == key)
                problem = tr("never settles: it brings back its own key");
            else if (passes >= maxPasses)
                problem = tr("never settles: the rules keep changing each other");
            if (!problem.isEmpty()) {
                failRule(r, key, problem);
                return true;
            }
            const int kept = names.setApart(key);
            row[1] = kept;
            names.rename(key, value, kept);
            passTotal += count;
            if (ruleDetails) {
                replaced[r].first = key;
                replaced[r].second += count;
            }
        }
    }
    for (FieldRow &row : table) {
        for (int &field : row)
            field = names.valueOf(field);
    }
    reportRuleDetails(replaced);
    return true;
}
