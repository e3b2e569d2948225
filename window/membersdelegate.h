#ifndef MEMBERSDELEGATE_H
#define MEMBERSDELEGATE_H

#include <QStyledItemDelegate>

// Paints a cell that has its members marked (AliasModel::MarkedRole) as
// that rich text, on one line; any other cell as usual.
class MembersDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

#endif // MEMBERSDELEGATE_H
