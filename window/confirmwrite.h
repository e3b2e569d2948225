#ifndef CONFIRMWRITE_H
#define CONFIRMWRITE_H

#include "ui_confirmwrite.h"

#include <QDialog>

class AliasModel;
class QPushButton;

// The question before a write that would remove or change aliases: the
// counts and the file, and the aliases removed, changed (their members
// before and after, the difference marked) and added. Enter writes,
// Escape keeps the file.
class ConfirmWrite : public QDialog, private Ui_ConfirmWrite
{
    Q_OBJECT

public:
    ConfirmWrite(const QString &question, AliasModel *aliases, QWidget *parent = nullptr);

    QPushButton *writeButton() const { return write; }

private:
    QPushButton *write = nullptr;
};

#endif // CONFIRMWRITE_H
