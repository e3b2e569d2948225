/*
 * Looks for mistakes in a table's text that would otherwise go through quietly, and prepares
 * fields for the messages about them. The free functions judge a single member or field by itself.
 * checkRules() goes over the table twice, first gathering the rules' keys and then looking up
 * alias names among them, so that an alias standing above the rule is found too; it counts and
 * warns but leaves the rows alone.
 */
#include "core/tablechecks.h"
#include "core/conversion.h"

#include <QHash>

bool memberHoldsBlank(QStringView member)
{
    // Members that start like this may hold blanks, as in "|program -x", so they are passed
    // without a closer look.
    if (member.startsWith(QLatin1Char('|')) || member.startsWith(QLatin1Char('/'))
        || member.startsWith(QLatin1String(":include:"), Qt::CaseInsensitive))
        return false;
    // A display name before an address in angle brackets may hold blanks too.
    if (member.endsWith(QLatin1Char('>')) && member.contains(QLatin1Char('<')))
        return false;
    bool quoted = false;
    // Each quotation mark switches the state, so a blank counts outside quotes: a b has one, "a b"
    // in quotes has none.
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
    // A line split at the wrong separator stays whole in its first field. With ';' current,
    // "A,x,y" arrives as the kind: its first letter is a known one, the rest starts with ',', and
    // ',' is returned. A null QChar means no guess.
    if (kind.size() < 2 || !QStringView(u"RAC").contains(kind.at(0)))
        return QChar();
    const QStringView rest = kind.mid(1).trimmed();
    for (const QChar c : { QChar(u';'), QChar(u'\t'), QChar(u','), QChar(u'|') }) {
        if (c != current && rest.startsWith(c))
            return c;
    }
    return QChar();
}

QString fieldForMessage(QStringView field)
{
    const int most = 60;
    // The quotes come on top of the 60 characters: a field of 61 is cut to its first 57 and three
    // dots, 60 again.
    if (field.size() <= most)
        return QLatin1Char('"') + field.toString() + QLatin1Char('"');
    return QLatin1Char('"') + field.left(most - 3).toString() + QLatin1String("...\"");
}

// Rules that rewrite what their author can't have meant them to, found on
// the rows as written: the expansion would change them without a word.
void Conversion::checkRules()
{
    static const QString kinds[] = { QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("C"),
                                      QStringLiteral("B") };
    QHash<QString, int> ruleRows; // key to the row of its first rule
    for (int r = 0; r < table.size(); ++r) {
        const Row &row = table.at(r);
        if (!FieldIndex::isRuleRow(row))
            continue;
        ++ruleCount;
        const QString &key = row.at(1);
        // The row is not done with after this warning: its key is still recorded below and can
        // bring a second one.
        if (std::find(std::begin(kinds), std::end(kinds), key) != std::end(kinds))
            warn(r + 1, tr("CSV line %1: the rule key %2 is a row kind: the rule rewrites the kind of "
                           "every row of that kind.")
                                .arg(r + 1).arg(fieldForMessage(key)));
        const auto first = ruleRows.constFind(key);
        if (first == ruleRows.constEnd()) {
            ruleRows.insert(key, r);
            continue;
        }
        warn(r + 1, tr("CSV line %1: the rule key %2 is also the key of the rule on CSV line %3, which "
                       "rewrites this rule's key: this rule does not apply as written.")
                            .arg(r + 1).arg(fieldForMessage(key)).arg(*first + 1));
    }
    // Without rules no alias name can clash, which spares the second pass.
    if (ruleRows.isEmpty())
        return;
    const QString aliasKind = QStringLiteral("A");
    for (int r = 0; r < table.size(); ++r) {
        const Row &row = table.at(r);
        // The size is tested first, as the name is read from the second field.
        if (row.size() < 2 || row.at(0) != aliasKind)
            continue;
        const auto rule = ruleRows.constFind(row.at(1));
        if (rule != ruleRows.constEnd())
            warn(r + 1, tr("CSV line %1: the alias name %2 is the key of the rule on CSV line %3: the rule "
                           "replaces the name too.")
                                .arg(r + 1).arg(fieldForMessage(row.at(1))).arg(*rule + 1));
    }
}
