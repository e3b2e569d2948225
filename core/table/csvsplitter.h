#ifndef CSVSPLITTER_H
#define CSVSPLITTER_H

#include <QByteArray>
#include <QChar>

// Splits a line of a CSV table, as UTF-8, into its fields. Double quotes
// switch quoting and are dropped; an unquoted separator ends the field;
// then the whitespace around it goes (the no-break space too):
//
//     CsvSplitter split;
//     const QByteArray line = "\" Doe, Jane\" , ann";
//     split.take(line.constData(), line.size(), 0)    gives 14,
//     and split.field() then gives "Doe, Jane".
class CsvSplitter
{
public:
    explicit CsvSplitter(QChar separator = QLatin1Char(','));

    // Takes the field of the size bytes at line that starts at from, and
    // answers where the next one starts, or -1 when the line ends first.
    int take(const char *line, int size, int from);

    // The field last taken: in the line itself, or, where quotes were
    // dropped, in a buffer of the splitter's that the next take reuses.
    const char *data() const { return fieldData; }
    int size() const { return fieldSize; }
    QByteArray field() const { return QByteArray(fieldData, fieldSize); }

private:
    void trim();

    QByteArray separator; // as UTF-8
    QByteArray buffer;
    const char *fieldData = nullptr;
    int fieldSize = 0;
};

#endif // CSVSPLITTER_H
