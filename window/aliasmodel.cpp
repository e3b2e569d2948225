/*
 * Presents an AliasTable to views as a flat grid of cells. data checks the index, then passes the
 * alias and column to display, toolTip or marked, according to the role; each works its answer out
 * from the table on every call and keeps nothing. The table is shared and read only: new content
 * arrives as another table through setTable, within a model reset.
 */
#include "window/aliasmodel.h"

#include <QApplication>
#include <QSet>
#include <QStyle>

namespace {

// A tooltip shows this much of a long list of members.
const int tooltipChars = 2000;

// A text of 2000 characters stays whole; one of 2001 is cut to 2000, with the ellipsis added after
// them.
QString shortened(const QString &text)
{
    return text.size() > tooltipChars ? text.left(tooltipChars) + QStringLiteral(" …") : text;
}

} // namespace

// Starts with an empty table, not a null pointer, because the other methods and table()
// dereference it without a check.
AliasModel::AliasModel(QObject *parent)
    : QAbstractTableModel(parent), aliases(std::make_shared<AliasTable>())
{
}

// The pointer has to change between the two reset calls: they make views and proxies drop indexes
// and row mappings that belong to the old table. The new table must not be null. A reference
// obtained from table() earlier is good only while something still shares the old one.
void AliasModel::setTable(std::shared_ptr<const AliasTable> table)
{
    beginResetModel();
    aliases = std::move(table);
    endResetModel();
}

// A valid parent is a cell, and cells have no children.
int AliasModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : aliases->size();
}

int AliasModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString AliasModel::stateName(AliasTable::State state)
{
    switch (state) {
    case AliasTable::Removed:
        return tr("removed");
    case AliasTable::Changed:
        return tr("changed");
    case AliasTable::Added:
        return tr("added");
    case AliasTable::Unchanged:
        return tr("unchanged");
    case AliasTable::Ignored:
        return tr("ignored");
    // Gives a null string, so the State cell stays blank until there is a comparison.
    case AliasTable::NotCompared:
        break;
    }
    return QString();
}

QVariant AliasModel::data(const QModelIndex &index, int role) const
{
    // Refuses indexes of another model as well as rows and columns out of range, so the row can go
    // to the table unchecked. An index from a proxy has to be mapped to the source first.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const AliasTable::Alias &alias = aliases->at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return display(alias, column);
    case Qt::ToolTipRole:
        return toolTip(alias, column);
    case Qt::DecorationRole:
        if (column == Warnings && !aliases->warningsOf(alias).isEmpty())
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        return QVariant();
    case Qt::TextAlignmentRole:
        if (column == Line)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    // An invalid variant, not an empty string, says that the cell has no marked form; that is so
    // for every column but the two of members, and for every alias that is not Changed.
    case MarkedRole: {
        const QString html = marked(alias, column);
        return html.isEmpty() ? QVariant() : html;
    }
    case StateRole:
        return int(alias.state);
    default:
        return QVariant();
    }
}

QVariant AliasModel::display(const AliasTable::Alias &alias, int column) const
{
    switch (column) {
    case Name:
        return alias.name;
    case Members:
        return aliases->members(alias);
    case OldMembers:
        if (const AliasDiff::Loss *change = aliases->changeOf(alias))
            return change->before.join(QLatin1String(", "));
        return QVariant();
    case Line:
        // Rows count from 1; a removed alias has row 0, as no line stands for it, and shows a
        // blank.
        return alias.row > 0 ? QVariant(alias.row) : QVariant();
    case Warnings: {
        const int count = aliases->warningsOf(alias).size();
        // No warnings show as a blank, not as 0.
        return count > 0 ? QVariant(count) : QVariant();
    }
    case State:
        return stateName(alias.state);
    }
    return QVariant();
}

QVariant AliasModel::toolTip(const AliasTable::Alias &alias, int column) const
{
    switch (column) {
    case Members:
    case OldMembers: {
        const QString text = display(alias, column).toString();
        return text.isEmpty() ? QVariant() : shortened(text);
    }
    case Warnings: {
        const QStringList warnings = aliases->warningsOf(alias);
        return warnings.isEmpty() ? QVariant() : warnings.join(QLatin1Char('\n'));
    }
    case State:
        switch (alias.state) {
        case AliasTable::Removed:
            return tr("The aliases file has this alias; a write removes it.");
        case AliasTable::Changed:
            return tr("The aliases file delivers this alias's mail to other members; a write changes it.");
        case AliasTable::Added:
            return tr("The aliases file lacks this alias; a write adds it.");
        case AliasTable::Unchanged:
            return tr("The aliases file delivers this alias's mail to the same members.");
        case AliasTable::Ignored:
            return tr("The mail system takes no alias from this line; its warnings say why.");
        // A table fresh from AliasTable::of has been given no reason yet, and then there is no
        // tooltip; a comparison that could not be made supplies one.
        case AliasTable::NotCompared:
            return aliases->notCompared().isEmpty()
                    ? QVariant()
                    : tr("Not compared with the aliases file: %1.").arg(aliases->notCompared());
        }
        return QVariant();
    default:
        return QVariant();
    }
}

// The members one side of a change has and the other lacks, marked.
QString AliasModel::marked(const AliasTable::Alias &alias, int column) const
{
    const AliasDiff::Loss *change = aliases->changeOf(alias);
    if (!change || alias.state != AliasTable::Changed || (column != Members && column != OldMembers))
        return QString();
    // With "a, b" before and "b, c" after, the old column shows a struck out and b plain, the new
    // one b plain and c in bold.
    const bool old = column == OldMembers;
    const QStringList &shown = old ? change->before : change->after;
    const QStringList &other = old ? change->after : change->before;
    // A set makes each test below a hash lookup instead of a search through a long list. Members
    // are compared exactly, so "Bob" against "bob" is marked on both sides.
    const QSet<QString> others(other.cbegin(), other.cend());
    QStringList parts;
    parts.reserve(shown.size());
    for (const QString &member : shown) {
        // Escaped before the tags go round it: a member with "<" or "&" would otherwise be read as
        // markup.
        const QString text = member.toHtmlEscaped();
        if (others.contains(member))
            parts.append(text);
        else if (old)
            parts.append(QStringLiteral("<s style=\"color:#b00000\">%1</s>").arg(text));
        else
            parts.append(QStringLiteral("<b style=\"color:#1a731a\">%1</b>").arg(text));
    }
    return parts.join(QLatin1String(", "));
}

QVariant AliasModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The base class numbers the rows down the side and answers the other roles.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Name:
        return tr("Alias");
    case Members:
        return tr("Members");
    case OldMembers:
        return tr("Members before");
    case Line:
        // This title depends on the table, so it can change with setTable; the reset there makes
        // the views ask for it again.
        return aliases->sheetRows() ? tr("Row") : tr("CSV line");
    case Warnings:
        return tr("Warnings");
    case State:
        return tr("State");
    }
    return QVariant();
}
