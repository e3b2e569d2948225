/*
 * Sets up the dialog that lists the aliases a write would change and ends as accepted or rejected.
 * The constructor does all the work: it fills the form, then puts a filter of the dialog's own
 * between the caller's alias model and the table, so that only the changes are listed.
 */
#include "window/confirmwrite.h"
#include "window/aliasfilter.h"
#include "window/aliasmodel.h"
#include "window/membersdelegate.h"

#include <QHeaderView>
#include <QPushButton>

#include <iterator>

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
    // Fixed rows of one text line and 6 pixels spare the view from measuring the content of each
    // row.
    Changes->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Changes->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    Changes->setColumnHidden(AliasModel::Warnings, true);
    // The state and the name, then the members before and after side by
    // side, and where to edit them.
    QHeaderView *header = Changes->horizontalHeader();
    header->setSectionsMovable(true);
    const int order[] = { AliasModel::State, AliasModel::Name, AliasModel::OldMembers, AliasModel::Members,
                          AliasModel::Line };
    // moveSection() takes visual places, and each move shifts the sections between, so the present
    // place is looked up every time. The places before this one are already settled.
    for (int place = 0; place < int(std::size(order)); ++place)
        header->moveSection(header->visualIndex(order[place]), place);
    header->resizeSection(AliasModel::State, 80);
    header->resizeSection(AliasModel::OldMembers, 240);
    header->resizeSection(AliasModel::Members, 240);
    header->setStretchLastSection(true);
    Changes->setFocus();
}
