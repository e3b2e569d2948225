#ifndef TABLECHECKS_H
#define TABLECHECKS_H

#include <QChar>
#include <QString>
#include <QStringView>

// What the checks of a load look at in single fields.

// Whether member holds a blank where the mail system would not take one
// (most likely a missing comma): commands (|...), files (/...), includes
// (:include:...) and the "Name <address>" form may hold blanks.
bool memberHoldsBlank(QStringView member);

// The separator a row kind such as "A;bob;ann" suggests the table uses,
// or a null QChar when it suggests none other than current.
QChar separatorGuess(QStringView kind, QChar current);

// field in double quotes for a message, cut short when it is long.
QString fieldForMessage(QStringView field);

#endif // TABLECHECKS_H
