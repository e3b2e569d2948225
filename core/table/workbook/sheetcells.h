#ifndef SHEETCELLS_H
#define SHEETCELLS_H

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the workbook readers hand on: the cells of a row that hold text, as
// the spreadsheet shows them, in UTF-8, each with its column (from 0). The
// text lies in the reader's own memory, until the sink returns: a large
// sheet has millions of cells, and most are read without a copy.
struct SheetCell
{
    int column;
    std::string_view text;

    QString string() const { return QString::fromUtf8(text.data(), int(text.size())); }
};
using SheetRow = std::vector<SheetCell>;

// The cells of a row as a reader gathers them: their texts end to end in
// one buffer that the next row reuses, or where they already lie.
class RowCells
{
public:
    void clear()
    {
        texts.clear();
        spans.clear();
    }
    bool isEmpty() const { return spans.empty(); }
    // count cells, from column on, that show text.
    void add(int column, int count, std::string_view text)
    {
        const size_t start = texts.size();
        texts.append(text);
        for (int c = column; c < column + count; ++c)
            spans.push_back(Span{ c, start, text.size(), nullptr });
    }
    // A cell whose text stays where it is while the row is handed on.
    void addInPlace(int column, std::string_view text)
    {
        spans.push_back(Span{ column, 0, text.size(), text.data() });
    }
    // The row, valid until the cells change.
    const SheetRow &row()
    {
        cells.clear();
        for (const Span &span : spans)
            cells.push_back(SheetCell{ span.column, std::string_view(span.at ? span.at : texts.data() + span.start,
                                                                     span.size) });
        return cells;
    }

private:
    struct Span
    {
        int column;
        size_t start; // in texts, unless at is set
        size_t size;
        const char *at;
    };
    std::string texts;
    std::vector<Span> spans;
    SheetRow cells;
};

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
