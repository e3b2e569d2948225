#ifndef MESSAGE_H
#define MESSAGE_H

#include <QString>
#include <QVector>

// One thing a conversion reports: an output line, a note, a warning, an
// error or a detail (shown only on request), with the CSV line it concerns
// (0 when none). The window shows messages in its log pane, details while
// "Verbose" is ticked; a batch run prints the warnings and errors.
struct Message
{
    enum Kind { Line, Info, Warning, Error, Detail };

    Kind kind = Info;
    int csvLine = 0;
    QString text;
};

using Messages = QVector<Message>;

#endif // MESSAGE_H
