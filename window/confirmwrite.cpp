#include "window/confirmwrite.h"
#include "window/aliasfilter.h"
#include "window/aliasmodel.h"
#include "window/membersdelegate.h"

#include <QHeaderView>
#include <QPushButton>

ConfirmWrite::ConfirmWrite(const QString &question, AliasModel *aliases, QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    Question->setText(question);
    write = Buttons->addButton(tr("&Write"), QDialogButtonBox::AcceptRole);
    write->setDefault(true);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto changes = new AliasFilter(aliases, this);
    changes->setChangesOnly(true);
    Changes->setModel(changes);
    Changes->setItemDelegate(new MembersDelegate(this));
    Changes->sortByColumn(AliasModel::State, Qt::AscendingOrder);
    Changes->verticalHeader()->hide();
    Changes->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Changes->horizontalHeader()->setSectionsMovable(true);
    Changes->setColumnHidden(AliasModel::Warnings, true);
    // State, name, then the members before and after side by side.
    QHeaderView *header = Changes->horizontalHeader();
    header->moveSection(header->visualIndex(AliasModel::State), 0);
    header->moveSection(header->visualIndex(AliasModel::Line), header->count() - 1);
    header->moveSection(header->visualIndex(AliasModel::OldMembers), 2);
    header->resizeSection(AliasModel::Members, 260);
    header->resizeSection(AliasModel::OldMembers, 260);
    Changes->setFocus();
}
