#ifndef MESSAGE_H
#define MESSAGE_H

#include <QCoreApplication>
#include <QString>
#include <QVector>

// One thing a conversion reports: an output line, a note, a warning, an
// error or a detail (shown only on request), with the CSV line (a
// workbook's row) it concerns (0 when none). The window shows messages in
// its log pane, details while "Verbose" is ticked; a batch run prints the
// warnings and errors.
struct Message
{
    enum Kind { Line, Info, Warning, Error, Detail };

    Kind kind = Info;
    int csvLine = 0;
    QString text;
    // A warning's check, as a stable word for machine-readable output
    // ("duplicate-alias"), and the alias it concerns; empty when none.
    QString check = QString();
    QString alias = QString();
};

using Messages = QVector<Message>;

// The warnings the stages of a load find, each with its CSV line. Only the
// first few of a flood are kept (a table exported with the wrong separator
// would otherwise fill a cron mail), but all are counted.
class Warnings
{
    Q_DECLARE_TR_FUNCTIONS(Warnings)

public:
    void add(int csvLine, const QString &text, const char *check = "", const QString &alias = QString());
    int count() const { return found; }
    // The warnings kept, in the order of the table whichever stage found
    // them, and a line that counts the others; the list is then empty,
    // the count kept.
    Messages take();
    void clear();

private:
    Messages kept;
    int found = 0;
};

#endif // MESSAGE_H
