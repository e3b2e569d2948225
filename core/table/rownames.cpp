/*
 * Words a row's name for messages; only sheet rows differ, in their capital.
 */
#include "core/table/rownames.h"

QString RowNames::within(int row) const
{
    return source == SheetRows ? tr("row %1").arg(row) : tr("CSV line %1").arg(row);
}

QString RowNames::start(int row) const
{
    return source == SheetRows ? tr("Row %1").arg(row) : tr("CSV line %1").arg(row);
}
