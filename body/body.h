#ifndef BODY_H
#define BODY_H

#include "body/fieldindex.h"
#include "ui_body.h"

#include <QColor>
#include <QFileDialog>
#include <QFrame>
#include <QStringList>
#include <QVector>

// The main window, and the owner of a conversion: the CSV table it loaded,
// the aliases lines built from it, and the writer of the "aliases" file.
class Body : public QFrame, private Ui_Body
{
    Q_OBJECT

public:
    explicit Body(QWidget *parent = nullptr);
    ~Body() override;

    // What the last load and the last write came to (false until one failed).
    bool loadFailed() const { return lastLoadFailed; }
    bool writeFailed() const { return lastWriteFailed; }

    const QVector<QVector<QString>> &rows() const { return table; }
    const QStringList &lines() const { return aliasLines; }

signals:
    void log(const QString &msg, const QColor c = Qt::black);
    void finishing();

public slots:
    void csvFileSelected(const QString &fname);
    void makeAliases();

private:
    void readCsv(const QString &fname);
    void expandRules();
    int applyRule(int ruleRow, const QString &key, const QVector<QString> &replacement);
    void makeLines();
    void failLoad(const QString &message);

    QFileDialog fileDialog;
    QString csvFileName;
    QVector<QVector<QString>> table;
    QStringList aliasLines;
    FieldIndex fieldIndex;
    bool lastLoadFailed = false;
    bool lastWriteFailed = false;
};

// Takes the CSV field that starts at from into field and answers where the
// next one starts, or -1 when the line ends first. Double quotes switch
// quoting and are dropped; an unquoted comma ends the field:
//     takeCsvField("\"Doe, Jane\",ann", 0, field) gives "Doe, Jane" and 12.
int takeCsvField(const QString &line, int from, QString &field);

#endif // BODY_H
