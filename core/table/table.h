#ifndef TABLE_H
#define TABLE_H

#include "core/table/fieldpool.h"
#include "core/table/rownames.h"

#include <QString>
#include <QVector>

// A table as a conversion holds it: each field a number into a pool of the
// distinct texts (see FieldPool), so equal fields are equal numbers and a
// rule finds its key without reading text.
using FieldRow = QVector<int>;
using FieldTable = QVector<FieldRow>;

// The numbers of the row kinds and of the empty field, the first in every
// table's pool.
enum FieldKind : int { RuleKind, AliasKind, CommentKind, BlankKind, EmptyField };

struct Table
{
    FieldPool pool;
    FieldTable rows;
    // What messages call its rows: CSV lines, or a workbook's rows.
    RowNames rowNames;

    // Empties the table, its rows CSV lines again; its pool starts with
    // the kinds and the empty field.
    void clear();
    // Gives the memory back; the pool holds nothing, not even the kinds.
    void release();

    static bool isRuleRow(const FieldRow &row) { return row.size() >= 2 && row.at(0) == RuleKind; }
};

// A table as text, one field a string: what the import makes and the
// tests build.
using TextRow = QVector<QString>;
using TextTable = QVector<TextRow>;

// What a load refuses, so that it ends with a message long before memory
// runs out. Measured, once read and built: a short alias row costs about
// 110 bytes, a field of its own about 35 more than its text, and a table
// like the benchmark's about its CSV size; so a table within the limits
// takes at most about 6 GB before its rules make it grow (which the
// expansion limits on its own).
struct TableLimits
{
    qint64 tableBytes = qint64(1) << 30; // 1 GiB of CSV text
    int rows = 1 << 25;                  // 32 Mi rows
    qint64 fields = qint64(1) << 26;     // 64 Mi fields
    int lineLength = 1 << 24;            // 16 Mi characters on one line
    // What the table may make: rules repeat their members in every alias
    // that names them, so a small table may stand for a huge file. The
    // largest tables measured make a few hundred MB.
    qint64 aliasesBytes = qint64(1) << 32; // 4 GiB of aliases file
};

#endif // TABLE_H
