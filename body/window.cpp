/*
 * Builds the window and wires its buttons: a file picked in the dialog starts a load, and
 * MakeAliases writes the lines held from it.
 */
#include "body/body.h"

Body::Body(QWidget *parent)
    : QFrame(parent)
{
    // Creates the widgets that the connections below use.
    setupUi(this);
    connect(this, &Body::log, Log, &LogArea::log);

    fileDialog.setAcceptMode(QFileDialog::AcceptOpen);
    fileDialog.setNameFilters({ tr("CSV File (*.csv)"), tr("Any (*, *.*)") });
    connect(LoadCSV, &QPushButton::clicked, &fileDialog, &QFileDialog::show);
    connect(&fileDialog, &QFileDialog::fileSelected, this, &Body::csvFileSelected);
    connect(MakeAliases, &QPushButton::clicked, this, &Body::makeAliases);
}

Body::~Body() = default;
