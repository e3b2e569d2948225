/*
 * Works out once for each text in the table's pool how the mail system needs it written, then
 * answers by field number. find() fills forms and refusals; warnMisread() goes through the rows
 * afterwards and reports the members marked Misread. Both must get the same table, as the field
 * numbers mean nothing in another pool.
 */
#include "core/aliases/memberforms.h"
#include "core/aliases/tablechecks.h"

#include <QStringList>

// What the mail system reads member as, for a message: "a", "b".
QString MemberForms::readAs(const QString &member) const
{
    QStringList shown;
    for (const DeliveryTarget &target : system->deliveryTargets(member))
        shown.append(fieldForMessage(target.asMember()));
    return shown.isEmpty() ? tr("nothing") : shown.join(QLatin1String(", "));
}

void MemberForms::find(Table &table)
{
    clear();
    FieldPool &pool = table.pool;
    // Taken before the loop because intern() may add written forms to the pool. Those are not
    // looked at in turn, and written() returns a field past the end of forms unchanged.
    const int count = pool.count();
    for (int field = EmptyField + 1; field < count; ++field) {
        if (!system->mayNeedWrittenForm(pool.data(field), pool.size(field)))
            continue;
        const WrittenMember member = system->writtenMember(pool.string(field));
        if (member.verdict == WrittenMember::AsIs)
            continue;
        if (forms.empty())
            forms.resize(size_t(count), -1);
        if (member.verdict == WrittenMember::Misread) {
            forms[size_t(field)] = Misread;
            misreadFound = true;
        } else if (member.verdict == WrittenMember::Refused) {
            // The entry in forms stays -1, so written() still gives the member itself: a caller
            // has to ask anyRefused() or refusal() to notice.
            refusals.insert(field, member.text);
        } else {
            forms[size_t(field)] = pool.intern(member.text.toUtf8());
        }
    }
}

void MemberForms::warnMisread(const Table &table, Warnings &warnings) const
{
    if (!misreadFound)
        return;
    // A rule key among the members stands for its fields and is none.
    std::vector<bool> keys(size_t(table.pool.count()), false);
    for (const FieldRow &row : table.rows) {
        if (Table::isRuleRow(row))
            keys[size_t(row.at(1))] = true;
    }
    for (int r = 0; r < table.rows.size(); ++r) {
        const FieldRow &row = table.rows.at(r);
        const bool alias = row.size() > 2 && row.at(0) == AliasKind;
        if (!alias && !Table::isRuleRow(row))
            continue;
        // Field 0 is the row's kind and field 1 its name or rule key; the members start at 2.
        for (int i = 2; i < row.size(); ++i) {
            if (!misread(row.at(i)) || keys[size_t(row.at(i))])
                continue;
            const QString member = table.pool.string(row.at(i));
            const QString name = fieldForMessage(table.pool.string(row.at(1)));
            const QString text = alias ? tr("%1: the member %2 of the alias %3 is not one address to the "
                                            "mail system, which reads it as %4. It is written as it stands.")
                                       : tr("%1: the field %2 of the rule %3 is not one address to the "
                                            "mail system, which reads it as %4. It is written as it stands.");
            warnings.add(r + 1, text.arg(table.rowNames.start(r + 1), fieldForMessage(member), name, readAs(member)),
                         "misread-member", alias ? table.pool.string(row.at(1)) : QString());
        }
    }
}

void MemberForms::clear()
{
    // The swap gives the memory back, which clear() on the vector would not.
    std::vector<int>().swap(forms);
    misreadFound = false;
    refusals.clear();
}
