/*
 * Looks for rows that would convert to something other than what was probably meant, and adds
 * warnings without changing the table. The row checks work on pool ids: one pass over the rules
 * records the first row of each key, and the later passes over alias names and members look their
 * ids up in that record. The free functions judge or quote the text of single fields.
 */
#include "core/aliases/tablechecks.h"

#include <vector>

namespace {

// Whether every character of text is printable ASCII other than the blank.
// The loop has no early exit, so the compiler makes vector code of it:
// large tables hold millions of members.
bool graphicAscii(QStringView text)
{
    // The subtraction wraps in 16 bits, so one comparison tests both ends of the range: a blank
    // (0x20) becomes 0xffff and 0x7f becomes 0x5e, both caught, while "~" (0x7e) becomes 0x5d and
    // passes.
    const char16_t *chars = text.utf16();
    unsigned other = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        other |= unsigned(char16_t(chars[i] - 0x21) >= 0x5e);
    return other == 0;
}

} // namespace

bool memberHoldsBlank(QStringView member)
{
    // Nearly a shortcut for the whole function: a member of printable ASCII without blanks needs
    // none of the slower tests below.
    if (graphicAscii(member))
        return false;
    if (member.startsWith(QLatin1Char('|')) || member.startsWith(QLatin1Char('/'))
        || member.startsWith(QLatin1String(":include:"), Qt::CaseInsensitive))
        return false;
    if (member.endsWith(QLatin1Char('>')) && member.contains(QLatin1Char('<')))
        return false;
    // Blanks between double quotes belong to the address: "ann lee"@example.org passes, while ann
    // bob is reported.
    bool quoted = false;
    for (const QChar c : member) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c.isSpace())
            return true;
    }
    return false;
}

QChar separatorGuess(QStringView kind, QChar current)
{
    if (kind.size() < 2 || !QStringView(u"RAC").contains(kind.at(0)))
        return QChar();
    // "A ;bob" as well as "A;bob"; but a tab may be the separator.
    int at = 1;
    // Stopping at the end matters for a kind such as "A" followed by blanks alone, which then
    // gives no guess.
    while (at < kind.size() && kind.at(at) == QLatin1Char(' '))
        ++at;
    for (const QChar c : { QChar(u';'), QChar(u'\t'), QChar(u','), QChar(u'|') }) {
        if (c != current && at < kind.size() && kind.at(at) == c)
            return c;
    }
    return QChar();
}

QString fieldForMessage(QStringView field)
{
    const int most = 60;
    // A field of 61 characters is shown as its first 57 and three dots, so at most 60 stand
    // between the quotes.
    if (field.size() <= most)
        return QLatin1Char('"') + field.toString() + QLatin1Char('"');
    return QLatin1Char('"') + field.left(most - 3).toString() + QLatin1String("...\"");
}

void TableChecks::run(const QVector<int> &rowsWithBlanks)
{
    // Indexed by pool id, so it needs a slot for every string in the pool, not just for the rule
    // keys.
    std::vector<int> firstRuleOf(size_t(pool.count()), -1); // by key: the row of its first rule
    for (int r = 0; r < table.size(); ++r) {
        const FieldRow &row = table.at(r);
        if (!Table::isRuleRow(row))
            continue;
        // The count is not reset, so a second run on the same object would add to it.
        ++ruleRows;
        const int key = row.at(1);
        // This test relies on the row kinds holding the lowest ids in the pool, up to BlankKind.
        if (key <= BlankKind)
            warnings.add(r + 1, tr("%1: the rule key %2 is a row kind: the rule rewrites the kind of every row of that kind.")
                                .arg(rowNames.start(r + 1), fieldForMessage(pool.string(key))),
                         "rule-key-is-row-kind");
        // The first row is kept when a key comes again: with the same key on rows 1, 4 and 7, the
        // warnings for 4 and 7 both point to row 1.
        const int first = firstRuleOf[size_t(key)];
        if (first < 0) {
            firstRuleOf[size_t(key)] = r;
            continue;
        }
        warnings.add(r + 1, tr("%1: the rule key %2 is also the key of the rule on %3, which rewrites this rule's key: "
                               "this rule does not apply as written.")
                                    .arg(rowNames.start(r + 1), fieldForMessage(pool.string(key)),
                                         rowNames.within(first + 1)),
                     "repeated-rule-key");
    }

    // A separate pass, because a rule may stand below the alias whose name it matches; by now
    // every rule key is recorded.
    if (ruleRows > 0) {
        for (int r = 0; r < table.size(); ++r) {
            const FieldRow &row = table.at(r);
            if (row.size() < 2 || row.at(0) != AliasKind)
                continue;
            const int rule = firstRuleOf[size_t(row.at(1))];
            if (rule >= 0)
                warnings.add(r + 1, tr("%1: the alias name %2 is the key of the rule on %3: the rule replaces the name too.")
                                    .arg(rowNames.start(r + 1), fieldForMessage(pool.string(row.at(1))),
                                         rowNames.within(rule + 1)),
                             "alias-is-rule-key", pool.string(row.at(1)));
        }
    }

    // Members, and the fields of rules that become members; a rule key
    // among them stands for its fields and is none.
    for (const int r : qAsConst(rowsWithBlanks)) {
        // The listed rows have a field after the second, so reading the kind and the name needs no
        // size check here.
        const FieldRow &row = table.at(r);
        const bool alias = row.at(0) == AliasKind;
        if (!alias && !Table::isRuleRow(row))
            continue;
        for (int i = 2; i < row.size(); ++i) {
            if (firstRuleOf[size_t(row.at(i))] >= 0 || !memberHoldsBlank(pool.string(row.at(i))))
                continue;
            const QString field = fieldForMessage(pool.string(row.at(i)));
            const QString name = fieldForMessage(pool.string(row.at(1)));
            if (alias)
                warnings.add(r + 1, tr("%1: the member %2 of the alias %3 holds a blank: a missing comma? It is written "
                               "as it stands.")
                                    .arg(rowNames.start(r + 1), field, name),
                             "missing-comma", pool.string(row.at(1)));
            else
                warnings.add(r + 1, tr("%1: the field %2 of the rule %3 holds a blank: a missing comma? It is written "
                               "as it stands.")
                                    .arg(rowNames.start(r + 1), field, name),
                             "missing-comma");
        }
    }
}
