#ifndef SHEETCELLS_H
#define SHEETCELLS_H

#include <QString>
#include <QVector>

#include <functional>
#include <string_view>

// What the workbook readers hand on: the cells of a row that hold text, as
// the spreadsheet shows them, each with its column (from 0).
struct SheetCell
{
    int column;
    QString text;
};
using SheetRow = QVector<SheetCell>;

// Takes the rows that hold text, in order, with their row (from 0); false
// stops the reading.
using RowSink = std::function<bool(int row, const SheetRow &cells)>;

// Where a reader stopped short: the text ends a sentence ("cell B12 holds a
// formula ..."), row is the row concerned (from 0), -1 when none.
struct SheetProblem
{
    QString text;
    int row = -1;
};

// The size of a sheet in the spreadsheets that make these files. A cell
// past it is no cell of theirs, and a huge repeat count can't reach far.
constexpr int maxSheetRows = 1 << 20;
constexpr int maxSheetColumns = 1 << 14;

// The name a spreadsheet gives a cell: "B12" for row 11, column 1.
QString cellName(int row, int column);
// The column of a cell name ("B12" gives 1), -1 when it starts with no letter.
int columnOfCellName(std::string_view name);

// A number as a spreadsheet shows it in a general format: no needless
// ".0" or trailing zeros, at most 15 significant digits ("1234", "12.5").
// Text that is no number is given back as it is.
QString shownNumber(const QString &value);

#endif // SHEETCELLS_H
