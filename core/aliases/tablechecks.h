#ifndef TABLECHECKS_H
#define TABLECHECKS_H

#include "core/message.h"
#include "core/table/table.h"

#include <QChar>
#include <QCoreApplication>
#include <QString>
#include <QStringView>
#include <QVector>

// The checks on the rows as written, before the expansion changes them
// without a word: rules that rewrite what their author can't have meant
// them to, and fields that hold a blank where a comma was meant.
//
//     TableChecks checks(table, warnings);
//     checks.run(reader.rowsWithBlanks());
class TableChecks
{
    Q_DECLARE_TR_FUNCTIONS(TableChecks)

public:
    TableChecks(const Table &table, Warnings &warnings)
        : pool(table.pool), table(table.rows), rowNames(table.rowNames), warnings(warnings)
    {
    }

    // rowsWithBlanks: the rows with a blank in a field after the second.
    void run(const QVector<int> &rowsWithBlanks);
    // The rule rows found.
    int ruleCount() const { return ruleRows; }

private:
    const FieldPool &pool;
    const FieldTable &table;
    RowNames rowNames;
    Warnings &warnings;
    int ruleRows = 0;
};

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
