// Loading a table from a workbook: its rows become the table's rows just as
// the same sheet saved as CSV would, so that the checks, the rules and their
// messages hold alike (a sheet's row number is the line the CSV would have).
#include "core/table/rownumbering.h"
#include "core/table/tablereader.h"
#include "core/table/workbook/celltext.h"
#include "core/table/workbook/workbookreader.h"

#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The whole file, or false when it is larger than limit or can't be read.
bool readAllOf(QIODevice *device, qint64 limit, QByteArray *bytes)
{
    const qint64 chunk = 1 << 20;
    for (;;) {
        const int had = bytes->size();
        bytes->resize(int(qMin<qint64>(had + chunk, limit + 1)));
        const qint64 got = device->read(bytes->data() + had, bytes->size() - had);
        if (got < 0)
            return false;
        bytes->resize(had + int(got));
        if (got == 0 || bytes->size() > limit)
            return bytes->size() <= limit;
    }
}

} // namespace

bool TableReader::readWorkbook(QIODevice *device, const QString &csvFileName, Table &table)
{
    FieldPool &pool = table.pool;
    FieldTable &rows = table.rows;
    table.rowNames = RowNames(RowNames::SheetRows);
    const QString sizeLimit = QLocale::c().formattedDataSize(limits.tableBytes, 0);
    if (WorkbookReader::kindOf(device->peek(WorkbookReader::headSize)) == WorkbookReader::NoWorkbook) {
        return fail(0, tr("Can't read the sheet \"%1\" of %2: it is a CSV table, not a workbook.").arg(sheet, csvFileName));
    }
    QByteArray bytes;
    if (!readAllOf(device, limits.tableBytes, &bytes)) {
        return fail(0, device->errorString().isEmpty() || bytes.size() > limits.tableBytes
                            ? tr("Can't read %1: the table is larger than %2, the limit for a table.")
                                      .arg(csvFileName, sizeLimit)
                            : tr("Can't read %1: %2.").arg(csvFileName, device->errorString()));
    }

    // The texts take about what the file does, as for a CSV table.
    pool.reserve(bytes.size());
    const QString sheetText = sheet.isEmpty() ? QString() : tr(" of the sheet \"%1\"").arg(sheet);
    const FieldRow blankRow{ BlankKind, EmptyField, EmptyField };
    QString stop;
    int stopRow = 0;
    qint64 fieldCount = 0;
    int rowCount = 0; // rows handed on, blank ones included
    // The text the rows hold, as a CSV of them would: repeated rows and
    // shared strings make far more of it than the file unpacks to.
    qint64 textBytes = 0;
    RowBatch batch;
    std::vector<CellText> texts; // of the row at hand
    std::string unquoted;
    Numbering numbering(pool, rows, blankRow);
    WorkbookReader reader;
    reader.setSheet(sheet);
    reader.setUnpackLimit(limits.tableBytes);
    const bool read = reader.read(bytes, [&](int row, const SheetRow &cells) {
        stopRow = row + 1;
        if (row >= limits.rows) {
            stop = tr("Can't read %1: the table has more than %2 rows, the limit for a table.")
                           .arg(csvFileName).arg(limits.rows);
            return false;
        }
        if ((row & 0xfff) == 0 && progress)
            progress(0, 0);
        // As in a CSV line, a control character anywhere refuses the row.
        qint64 length = 0;
        texts.clear();
        for (const SheetCell &cell : cells) {
            const CellText text = scanned(cell.text);
            length += text.length;
            textBytes += qint64(cell.text.size()) + 1;
            texts.push_back(text);
            if (text.control < 0)
                continue;
            const QString where = cellName(row, cell.column) + sheetText;
            if (text.control == '\n' || text.control == '\r')
                stop = tr("Can't read %1: cell %2 holds a line break, but a cell is one field of the table. Put "
                          "each field in a cell of its own.")
                               .arg(csvFileName, where);
            else
                stop = tr("Can't read %1: cell %2 holds the control character U+%3.")
                               .arg(csvFileName, where,
                                    QString::number(text.control, 16).toUpper().rightJustified(4, QLatin1Char('0')));
            return false;
        }
        if (textBytes > limits.tableBytes) {
            stop = tr("Can't read %1: its rows hold more than %2 of text, the limit for a table.")
                           .arg(csvFileName, sizeLimit);
            return false;
        }
        if (length > limits.lineLength) {
            stop = tr("Can't read %1: row %2 holds more than %3 characters, the limit for a line.")
                           .arg(csvFileName).arg(row + 1).arg(limits.lineLength);
            return false;
        }
        for (; rowCount < row; ++rowCount)
            batch.endRow();
        int fields = 0;
        bool blanks = false;
        for (size_t i = 0; i < cells.size(); ++i) {
            // What the CSV reader keeps of the cell: no double quotes, no
            // blanks around it, nothing from a "#" on. Most cells are
            // ASCII, and are taken as they are; others as the CSV reader
            // takes them, blanks of all kinds.
            std::string_view text = cells[i].text;
            if (!texts[i].ascii) {
                const QString cell = cells[i].string();
                QString unquoted;
                QStringView field(cell);
                if (cell.contains(QLatin1Char('"'))) {
                    unquoted = QString(cell).remove(QLatin1Char('"'));
                    field = unquoted;
                }
                field = field.trimmed();
                if (field.isEmpty())
                    continue;
                if (field.at(0) == QLatin1Char('#'))
                    break;
                if (fields >= 2 && !blanks)
                    blanks = std::any_of(field.cbegin(), field.cend(), [](QChar c) { return c.isSpace(); });
                batch.addField(field);
                ++fields;
                continue;
            }
            if (texts[i].quote) {
                unquoted.assign(text);
                unquoted.erase(std::remove(unquoted.begin(), unquoted.end(), '"'), unquoted.end());
                text = unquoted;
            }
            // The blanks it may hold are spaces and tabs: other ones are
            // control characters, refused above.
            if (texts[i].blank) {
                while (!text.empty() && isAsciiSpace(text.front()))
                    text.remove_prefix(1);
                while (!text.empty() && isAsciiSpace(text.back()))
                    text.remove_suffix(1);
            }
            if (text.empty())
                continue;
            if (text.front() == '#')
                break;
            if (fields >= 2 && !blanks && texts[i].blank)
                blanks = std::any_of(text.cbegin(), text.cend(), isAsciiSpace);
            batch.addField(text.data(), int(text.size()));
            ++fields;
        }
        batch.endRow();
        ++rowCount;
        fieldCount += fields;
        if (fieldCount > limits.fields) {
            stop = tr("Can't read %1: the table has more than %2 fields, the limit for a table.")
                           .arg(csvFileName).arg(limits.fields);
            return false;
        }
        if (blanks)
            blankRows.append(row);
        if (batch.full())
            numbering.hand(batch);
        return true;
    });
    numbering.hand(batch);
    numbering.finish();
    if (read)
        return true;
    if (!stop.isEmpty())
        return fail(stopRow, stop);
    return fail(reader.problem().row + 1, tr("Can't read %1: %2.").arg(csvFileName, reader.problem().text));
}
