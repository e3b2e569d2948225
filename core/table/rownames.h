#ifndef ROWNAMES_H
#define ROWNAMES_H

#include <QCoreApplication>
#include <QString>

// How messages name a row of the table: by its line in a CSV table, by its
// row in a workbook's sheet (the same number, the first 1). A message takes
// the name whole as an argument, "%1: the alias ...":
//
//     tr("%1: the alias %2 ...").arg(table.rowNames.start(r + 1), ...)
class RowNames
{
    Q_DECLARE_TR_FUNCTIONS(RowNames)

public:
    enum Source { CsvLines, SheetRows };

    explicit RowNames(Source source = CsvLines) : source(source) { }

    Source rowSource() const { return source; }

    // Within a sentence: "CSV line 12", "row 12".
    QString within(int row) const;
    // Starting one: "CSV line 12", "Row 12".
    QString start(int row) const;

private:
    Source source;
};

#endif // ROWNAMES_H
