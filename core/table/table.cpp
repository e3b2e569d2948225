/*
 * Resets a table for new rows, or frees its memory.
 */
#include "core/table/table.h"

void Table::clear()
{
    rows.clear();
    rowNames = RowNames();
    pool.clear();
    // Must follow FieldKind's order: "A" gets 1, "" gets 4.
    for (const char *text : { "R", "A", "C", "B", "" })
        pool.intern(text, int(qstrlen(text)));
}

void Table::release()
{
    FieldTable().swap(rows);
    pool.clear();
}
