/*
 * Decides which rows of the alias model pass and which of two comes first, reading the AliasTable
 * behind the model instead of asking for cells. The setters store a criterion and invalidate the
 * filter only when it differs from the last one; the base class then calls filterAcceptsRow again.
 * A source row is used directly as an index into the table, so the model has to keep the table's
 * order.
 */
#include "window/aliasfilter.h"
#include "window/aliasmodel.h"

#include <climits>

namespace {

bool holds(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

} // namespace

AliasFilter::AliasFilter(AliasModel *aliases, QObject *parent)
    : QSortFilterProxyModel(parent), aliases(aliases)
{
    setSourceModel(aliases);
}

void AliasFilter::setText(const QString &text)
{
    if (text == filterText)
        return;
    filterText = text;
    // Only ASCII text gets a lower-case byte form. One letter such as "ä" (0xE4) leaves asciiText
    // empty, which tells membersHold to compare as QString instead.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    asciiText = ascii ? text.toLower().toLatin1() : QByteArray();
    invalidateFilter();
}

void AliasFilter::setChangesOnly(bool on)
{
    if (on == changesOnly)
        return;
    changesOnly = on;
    invalidateFilter();
}

bool AliasFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const AliasTable &table = aliases->table();
    const AliasTable::Alias &alias = table.at(sourceRow);
    // Ignored and NotCompared fall out here as well as Unchanged, so a table without a comparison
    // shows no rows in this mode.
    if (changesOnly && alias.state != AliasTable::Added && alias.state != AliasTable::Changed
        && alias.state != AliasTable::Removed)
        return false;
    if (filterText.isEmpty() || holds(alias.name, filterText) || table.membersHold(alias, filterText, asciiText))
        return true;
    const AliasDiff::Loss *change = table.changeOf(alias);
    if (!change)
        return false;
    // The members before the change count too, so an alias is also found by a member it loses.
    // Each is tested alone: a text that runs across two of them finds nothing here.
    for (const QString &member : change->before) {
        if (holds(member, filterText))
            return true;
    }
    return false;
}

bool AliasFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const AliasTable &table = aliases->table();
    const AliasTable::Alias &a = table.at(left.row());
    const AliasTable::Alias &b = table.at(right.row());
    int order = 0;
    switch (left.column()) {
    case AliasModel::Name:
        order = a.name.compare(b.name, Qt::CaseInsensitive);
        break;
    case AliasModel::Members:
        order = table.compareMembers(a, b);
        break;
    // An alias without a change compares as an empty text and so sorts before those with old
    // members.
    case AliasModel::OldMembers: {
        const AliasDiff::Loss *x = table.changeOf(a);
        const AliasDiff::Loss *y = table.changeOf(b);
        order = (x ? x->before.join(QLatin1String(", ")) : QString())
                        .compare(y ? y->before.join(QLatin1String(", ")) : QString(), Qt::CaseInsensitive);
        break;
    }
    case AliasModel::Warnings:
        order = table.warningsOf(a).size() - table.warningsOf(b).size();
        break;
    case AliasModel::State:
        order = int(a.state) - int(b.state);
        break;
    default:
        break;
    }
    if (order != 0)
        return order < 0;
    // The table's order among equals; removed aliases after the table's.
    const int x = a.row > 0 ? a.row : INT_MAX;
    const int y = b.row > 0 ? b.row : INT_MAX;
    // Two removed aliases both get INT_MAX; their source rows then settle the order, so no two
    // different rows compare as equal.
    return x != y ? x < y : left.row() < right.row();
}
