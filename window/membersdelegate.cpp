/*
 * Draws cells whose MarkedRole data is valid as rich text and leaves the others to the base class.
 * The style first draws the cell without its text, then a QTextDocument made from the HTML goes on
 * top in the text's place.
 */
#include "window/membersdelegate.h"
#include "window/aliasmodel.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

void MembersDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant marked = index.data(AliasModel::MarkedRole);
    if (!marked.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The style still draws the background, selection and icon; with the text left in, plain text
    // would show beneath the rich text.
    item.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    QTextDocument document;
    document.setDefaultFont(item.font);
    document.setDocumentMargin(0);
    document.setHtml(marked.toString());
    // As far in as the style draws plain text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(margin, 0, -margin, 0);
    painter->save();
    painter->setClipRect(text);
    // Centres the document in height: 14 pixels of text in a 20 pixel cell start 3 pixels down.
    painter->translate(text.left(), text.top() + (text.height() - document.size().height()) / 2);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = item.palette;
    if (item.state & QStyle::State_Selected)
        context.palette.setColor(QPalette::Text, item.palette.color(QPalette::HighlightedText));
    document.documentLayout()->draw(painter, context);
    painter->restore();
}
