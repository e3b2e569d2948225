// Feeds arbitrary bytes to the conversion and checks what must always hold
// for the mail system that reads the result:
//   - no output line holds a line break, and none starts with white space
//     (it would continue the line above);
//   - every alias name that needs quotes has them;
//   - rule expansion gives what the plain steps give, on small tables;
//   - tables whose rules never settle end (libFuzzer's -timeout catches a hang).
// Workbooks go the same way: whole files, or the XML of a sheet put into a
// workbook here, so that the fuzzer needn't find its way through a zip.
#include "core/conversion.h"
#include "../plainexpansion.h"
#include "../workbooksupport.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition, const char *what, const QString &line)
{
    if (!condition) {
        std::fprintf(stderr, "%s: %s\n", what, line.toUtf8().constData());
        std::abort();
    }
}

bool needsQuotes(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control
            || QStringView(u"()<>[]@%,;:\\\"").contains(c);
}

void checkLine(const QString &line)
{
    check(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')), "line break in a line", line);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return;
    check(!line.at(0).isSpace(), "line starts with white space", line);

    int end = 0;
    if (line.startsWith(QLatin1Char('"'))) {
        end = 1;
        while (end < line.size() && line.at(end) != QLatin1Char('"'))
            end += line.at(end) == QLatin1Char('\\') ? 2 : 1;
        check(end < line.size(), "unclosed quoted name", line);
        ++end;
    } else {
        end = line.indexOf(QLatin1Char(':'));
        check(end > 0, "alias line without a name", line);
        for (int i = 0; i < end; ++i)
            check(!needsQuotes(line.at(i)), "name needs quotes", line);
    }
    check(QStringView(line).mid(end).startsWith(QLatin1String(":\t")), "name not followed by colon and tab", line);
}

// A small table of rules and aliases over a few words, so that rules meet,
// rewrite each other and now and then never settle.
TextTable tableFrom(const uint8_t *data, size_t size)
{
    static const char *const words[] = { "R", "A", "C", "X", "a", "b", "c", "d" };
    TextTable table;
    QVector<QString> row;
    for (size_t i = 0; i < size && table.size() < 16; ++i) {
        const uint8_t byte = data[i];
        if (byte & 0x80 || row.size() >= 6) {
            if (!row.isEmpty())
                table.append(row);
            row.clear();
        }
        row.append(QLatin1String(words[byte & 7]));
    }
    if (!row.isEmpty())
        table.append(row);
    return table;
}

void checkExpansion(const uint8_t *data, size_t size)
{
    const TextTable table = tableFrom(data, size);
    const PlainExpansion plain = expandPlainly(table, 2000);
    if (plain.outcome == PlainExpansion::GaveUp)
        return;
    QBuffer buffer;
    buffer.setData(csvOf(table));
    buffer.open(QIODevice::ReadOnly);
    Conversion conversion;
    const bool loaded = conversion.load(&buffer, QStringLiteral("rules.csv"));
    check(loaded == (plain.outcome == PlainExpansion::Settled), "expansion ends unlike the plain steps",
          textOf(table));
    if (loaded)
        check(conversion.rows() == plain.table, "expansion differs from the plain steps", textOf(table));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses: a rule table made of the rest; the rest as
    // the rows of an .ods sheet (O), or as the rows of an .xlsx sheet and,
    // after a NUL, its shared strings (X); or the rest as the bytes of a
    // file (a CSV table or a whole workbook).
    if (data[0] == 'R') {
        checkExpansion(data + 1, size - 1);
        return 0;
    }
    QByteArray file(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] == 'O') {
        file = odsOf(odsContent(file));
    } else if (data[0] == 'X') {
        const int split = file.indexOf('\0');
        file = split < 0 ? xlsxOf(file) : xlsxOf(file.left(split), file.mid(split + 1));
    }
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    Conversion conversion;
    if (conversion.load(&buffer, QStringLiteral("fuzz.csv"))) {
        for (const QString &line : conversion.lines())
            checkLine(line);
    }
    return 0;
}
