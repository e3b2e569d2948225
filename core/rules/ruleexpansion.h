#ifndef RULEEXPANSION_H
#define RULEEXPANSION_H

#include "core/message.h"
#include "core/rules/fieldindex.h"
#include "core/table/table.h"

#include <QCoreApplication>
#include <QMap>
#include <QPair>
#include <QVector>

#include <functional>

// Expands the rules of a table in place: every rule row ("R", key,
// replacement...) is substituted into all other rows, pass after pass in
// row order, until a pass replaces nothing. Rules apply to rule rows too,
// so
//     R,x,a  /  R,y,x,b  /  A,n,y
// first turns the second rule into R,y,a,b and then the alias into A,n,a,b.
// Tables whose rules allow it are expanded in one visit of each row, or
// with each rename of a value done at once, with the very same result; alias rows may then be
// left as read, their members to be expanded as they are read (keyRows()).
//
//     RuleExpansion expansion(table);
//     if (!expansion.expand()) show(expansion.error());
class RuleExpansion
{
    Q_DECLARE_TR_FUNCTIONS(RuleExpansion)

public:
    explicit RuleExpansion(Table &table) : pool(table.pool), table(table.rows), rowNames(table.rowNames) { }

    // Whether details() tells, for each rule row, how many fields it
    // replaced. Off by default.
    void setRuleDetails(bool on) { ruleDetails = on; }
    // Called now and then with the rule rows done of a pass and their total.
    void setProgress(std::function<void(qint64 done, qint64 total)> report) { progress = std::move(report); }

    // False when a rule can't be applied (it never settles, or the table
    // would grow past its limit): error() says which. The table is then
    // partly expanded.
    bool expand();

    const Message &error() const { return failure; }
    const Messages &details() const { return detailMessages; }
    // By field: the rule row whose key it is, where alias rows were left
    // as read; empty when every row is expanded.
    const QVector<int> &keyRows() const { return keyRowOf; }

private:
    bool expandDirectly();
    bool expandRenames();
    void expandInSteps();
    int applyRule(int ruleRow, int key, const FieldRow &replacement);
    // Why a rule can't be applied: its replacement brings back its key,
    // it would pass the limit of fields, or the rules keep changing each
    // other.
    enum class Failure { OwnKey, TooLarge, Unsettled };
    // Ends the expansion at a rule that can't be applied.
    void failRule(int ruleRow, int key, Failure why, qint64 fieldLimit);
    // With rule details on: for each rule row, its key and the fields it replaced.
    void reportRuleDetails(const QMap<int, QPair<int, qint64>> &replaced);
    void progressed(qint64 done, qint64 total) const
    {
        if (progress)
            progress(done, total);
    }
    static bool isRuleRow(const FieldRow &row) { return Table::isRuleRow(row); }

    FieldPool &pool;
    FieldTable &table;
    RowNames rowNames;
    FieldIndex fieldIndex;
    QVector<int> keyRowOf;
    bool ruleDetails = false;
    bool failed = false;
    Message failure;
    Messages detailMessages;
    std::function<void(qint64, qint64)> progress;
};

#endif // RULEEXPANSION_H
