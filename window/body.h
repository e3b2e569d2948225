#ifndef BODY_H
#define BODY_H

#include "core/conversion.h"
#include "ui_body.h"

#include <QColor>
#include <QFileDialog>
#include <QFrame>

// The main window: "Load CSV" and "Make Aliases" drive a conversion, whose
// messages the log pane shows.
class Body : public QFrame, private Ui_Body
{
    Q_OBJECT

public:
    explicit Body(QWidget *parent = nullptr);
    ~Body() override;

    const Conversion &conversion() const { return core; }

signals:
    void log(const QString &msg, const QColor c = Qt::black);
    void finishing();

public slots:
    void csvFileSelected(const QString &fname);
    void makeAliases();

private:
    void showMessages(const Messages &messages);

    QFileDialog fileDialog;
    Conversion core;
};

#endif // BODY_H
