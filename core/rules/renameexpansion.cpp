#include "core/rules/ruleexpansion.h"

#include <QMap>

#include <algorithm>
#include <vector>

namespace {

// Cells that hold the same value, as a tree of nodes: renaming a value
// joins its tree to the new value's, whatever the number of its cells.
// Only the values that rules hold can change or be replaced; their cells
// hold a node, numbered from the count of values on, and the others keep
// their value. Each tree also lists the rows of its cells (a row may be
// listed twice, or no longer hold the value), so that a rule that replaces
// the value by a list visits those rows only.
class Names
{
public:
    // A node for each value followed, over the cells of table that hold it,
    // which then hold the node.
    Names(FieldTable &table, int valueCount, const std::vector<bool> &followed)
        : base(valueCount), nodeOf(size_t(valueCount), -1)
    {
        for (int v = 0; v < valueCount; ++v) {
            if (followed[size_t(v)])
                nodeOf[size_t(v)] = newNode(v, -1);
        }
        root = parent;
        for (int r = 0; r < table.size(); ++r) {
            for (int &field : table[r]) {
                const int node = nodeOf[size_t(field)];
                if (node < 0)
                    continue;
                ++cells[size_t(node)];
                list(r, lists[size_t(node)]);
                field = base + node;
            }
        }
    }

    int valueOf(int cell) { return cell < base ? cell : label[size_t(find(cell - base))]; }
    // How many cells hold a followed value.
    qint64 cellsWith(int value) const { return cells[size_t(rootOf(value))]; }
    // The rows where a followed value may stand.
    std::vector<int> &rows(int value) { return lists[size_t(listOf[size_t(rootOf(value))])]; }

    // A new cell, in row, that holds a followed value.
    int add(int value, int row)
    {
        const int top = find(rootOf(value));
        ++cells[size_t(top)];
        list(row, lists[size_t(listOf[size_t(top)])]);
        return base + top;
    }
    // Count cells that held a followed value hold it no longer.
    void removed(int value, qint64 count) { cells[size_t(rootOf(value))] -= count; }

    // A cell of its own for one cell, in row, that holds value and must keep it.
    int setApart(int value, int row)
    {
        --cells[size_t(rootOf(value))];
        return base + newNode(value, row);
    }

    // Every cell that holds from now holds to, but the cell kept, which
    // now alone holds from.
    void rename(int from, int to, int kept)
    {
        const int moved = rootOf(from);
        const int into = rootOf(to);
        root[size_t(nodeOf[size_t(from)])] = kept - base;
        // The smaller tree below the larger: short paths.
        const bool below = cells[size_t(moved)] <= cells[size_t(into)];
        const int top = below ? into : moved;
        parent[size_t(below ? moved : into)] = top;
        cells[size_t(top)] = cells[size_t(moved)] + cells[size_t(into)];
        label[size_t(top)] = to;
        root[size_t(nodeOf[size_t(to)])] = top;
        // The shorter list into the longer: each row moves a few times at most.
        std::vector<int> &a = lists[size_t(listOf[size_t(moved)])];
        std::vector<int> &b = lists[size_t(listOf[size_t(into)])];
        if (a.size() > b.size())
            a.swap(b);
        b.insert(b.end(), a.cbegin(), a.cend());
        std::vector<int>().swap(a);
        listOf[size_t(top)] = listOf[size_t(into)];
    }

private:
    int find(int node)
    {
        while (parent[size_t(node)] != node) {
            parent[size_t(node)] = parent[size_t(parent[size_t(node)])];
            node = parent[size_t(node)];
        }
        return node;
    }
    // The top of the tree of the cells that hold a followed value.
    int rootOf(int value) const { return root[size_t(nodeOf[size_t(value)])]; }

    // A node of one cell in row, or of none, labelled value.
    int newNode(int value, int row)
    {
        const int node = int(parent.size());
        parent.push_back(node);
        label.push_back(value);
        cells.push_back(row < 0 ? 0 : 1);
        listOf.push_back(int(lists.size()));
        lists.push_back(row < 0 ? std::vector<int>() : std::vector<int>{ row });
        return node;
    }
    static void list(int row, std::vector<int> &rows)
    {
        if (rows.empty() || rows.back() != row)
            rows.push_back(row);
    }

    const int base;
    std::vector<int> nodeOf;   // by value: its first node, -1 unless followed
    std::vector<int> parent;   // by node
    std::vector<int> label;    // by node: the value of its tree, at its top
    std::vector<qint64> cells; // by node: of a tree, at its top
    std::vector<int> listOf;   // by node: its list of rows in lists, at its top
    std::vector<std::vector<int>> lists;
    std::vector<int> root;     // by first node: the top of the tree of its value's cells
};

// Replaces the cells of row (the row-th of the table) that hold key by
// cells of the values of replacement.
void replaceIn(FieldRow &row, int key, const FieldRow &replacement, int rowNumber, Names &names)
{
    int found = 0;
    for (const int cell : qAsConst(row))
        found += names.valueOf(cell) == key;
    if (found == 0)
        return;
    FieldRow rebuilt;
    rebuilt.reserve(row.size() + found * (replacement.size() - 1));
    for (const int cell : qAsConst(row)) {
        if (names.valueOf(cell) != key) {
            rebuilt.append(cell);
            continue;
        }
        for (const int value : replacement)
            rebuilt.append(names.add(value, rowNumber));
    }
    row.swap(rebuilt);
}

} // namespace

// The steps for a table whose rules never make a row a rule or a rule no
// rule: each rule that renames one value to another (R, key, value) only
// changes which value some cells hold, and the cells of one value are
// renamed together, at once, instead of one by one; a rule with a longer
// list rewrites the rows that hold its key, as the steps do. A table of 10k
// rules that all rename one key, or that also use it in lists, takes the
// rules' time, not rules × rows.
//
// Answers false, with the table untouched, when the rule kind stands where
// a rule could bring it into another place.
bool RuleExpansion::expandRenames()
{
    // The values a rule can ever name come from the rules' own cells; none
    // may be the rule kind, which would turn rows into rules or back. Nor
    // may a rule kind elsewhere become a row's first field, as it would
    // where a rule deletes what comes before it.
    QVector<int> ruleRowList;
    std::vector<bool> followed(size_t(pool.count()), false);
    bool deletes = false;
    bool kindInside = false;
    qint64 fields = 0;
    for (int r = 0; r < table.size(); ++r) {
        const FieldRow &row = table.at(r);
        fields += row.size();
        const bool rule = isRuleRow(row);
        for (int f = 1; f < row.size(); ++f) {
            if (row.at(f) != RuleKind)
                continue;
            if (rule)
                return false;
            kindInside = true;
        }
        if (!rule)
            continue;
        deletes |= row.size() == 2;
        for (int f = 1; f < row.size(); ++f)
            followed[size_t(row.at(f))] = true;
        ruleRowList.append(r);
    }
    if (ruleRowList.isEmpty() || (deletes && kindInside))
        return false;

    // From here on the cells of the values that rules hold hold nodes.
    Names names(table, pool.count(), followed);
    const qint64 fieldLimit = FieldIndex::limitFor(fields);
    const int maxPasses = qMin(table.size(), 1000) + 10;
    QMap<int, QPair<int, qint64>> replaced; // by rule row: its key, fields replaced
    qint64 passTotal = 0;
    FieldRow replacement;
    for (int passes = 1; !failed && (passes == 1 || passTotal > 0); ++passes) {
        passTotal = 0;
        for (int i = 0; i < ruleRowList.size(); ++i) {
            if ((i & 0xff) == 0)
                progressed(i, ruleRowList.size());
            const int r = ruleRowList.at(i);
            FieldRow &row = table[r];
            // A rule whose key and list were deleted is a rule no more.
            if (row.size() < 2)
                continue;
            const int key = names.valueOf(row.at(1));
            replacement.resize(row.size() - 2);
            for (int f = 2; f < row.size(); ++f)
                replacement[f - 2] = names.valueOf(row.at(f));
            // The rule's own cells keep their values.
            const qint64 own = 1 + replacement.count(key);
            const qint64 count = names.cellsWith(key) - own;
            if (count == 0)
                continue;
            const qint64 growth = count * (replacement.size() - 1);
            if (own > 1 || growth > fieldLimit - fields || passes >= maxPasses) {
                failRule(r, key,
                         own > 1                        ? Failure::OwnKey
                         : growth > fieldLimit - fields ? Failure::TooLarge
                                                        : Failure::Unsettled,
                         fieldLimit);
                break;
            }
            if (replacement.size() == 1) {
                const int kept = names.setApart(key, r);
                row[1] = kept;
                names.rename(key, replacement.first(), kept);
            } else {
                std::vector<int> rows;
                rows.swap(names.rows(key));
                std::sort(rows.begin(), rows.end());
                rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
                for (const int other : rows) {
                    if (other != r)
                        replaceIn(table[other], key, replacement, other, names);
                }
                names.removed(key, count);
                names.rows(key).push_back(r);
                fields += growth;
            }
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
    if (!failed)
        reportRuleDetails(replaced);
    return true;
}
