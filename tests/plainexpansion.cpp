/*
 * Rewrites a table by its own rules until nothing changes, or says why it can't. expandPlainly
 * goes over the rows in passes and hands each rule row to Plain::applyRule, which edits the shared
 * table in place. A pass without a replacement ends the work.
 */
#include "plainexpansion.h"

namespace {

struct Plain
{
    TextTable table;
    // Replacements still allowed, shared by all rules and passes: with 2, the third one gives up.
    qint64 budget;

    PlainExpansion::Outcome outcome = PlainExpansion::Settled;

    // Answers the count, or -1 when the steps cannot finish.
    qint64 applyRule(int ruleRow, const QString &key, const QVector<QString> &replacement)
    {
        qint64 count = 0;
        for (int r = 0; r < table.size(); ++r) {
            if (r == ruleRow)
                continue;
            int p;
            while ((p = table.at(r).indexOf(key)) >= 0) {
                if (--budget < 0) {
                    outcome = PlainExpansion::GaveUp;
                    return -1;
                }
                const QVector<QString> row = table.at(r);
                table[r] = row.mid(0, p) + replacement + row.mid(p + 1);
                ++count;
                // The next search would find the key in what was just put
                // in, and so on for ever.
                const int next = table.at(r).indexOf(key);
                // Nothing before p can match, as p was the first match. Key A replaced by B A at 0
                // is found again at 1, below 0 + 2.
                if (next >= 0 && next < p + replacement.size()) {
                    outcome = PlainExpansion::Endless;
                    return -1;
                }
            }
        }
        return count;
    }
};

} // namespace

PlainExpansion expandPlainly(TextTable table, qint64 maxReplacements)
{
    Plain plain{ std::move(table), maxReplacements };
    qint64 passTotal;
    do {
        passTotal = 0;
        for (int i = 0; i < plain.table.size(); ++i) {
            // A copy, since applyRule changes the table while this key and replacement are in use.
            const QVector<QString> row = plain.table.at(i);
            if (row.size() < 2 || row.at(0) != QLatin1String("R"))
                continue;
            const qint64 count = plain.applyRule(i, row.at(1), row.mid(2));
            if (count < 0)
                return { plain.table, plain.outcome };
            passTotal += count;
        }
    } while (passTotal > 0 && !plain.table.isEmpty());
    return { plain.table, PlainExpansion::Settled };
}
