#include "core/table/tablereader.h"
#include "core/table/bytescan.h"
#include "core/table/csvsplitter.h"
#include "core/table/rownumbering.h"
#include "core/table/workbook/workbookreader.h"
#include "core/textencoding.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QScopedPointer>

#include <algorithm>
#include <functional>
#include <new>
#include <vector>

namespace {

// Reads a table in chunks and hands out its lines as UTF-8, ended by LF,
// CRLF or a lone CR (older spreadsheets on the Mac write those), in any
// mix. A UTF-8 table is read as it stands, checked byte by byte; a table
// in another encoding is decoded and handed out as UTF-8. Stops at the
// first thing that is no part of a text table, and at the limits.
class LineSource
{
public:
    enum Problem {
        None,
        ReadError,      // the device failed
        InvalidBytes,   // bytes the encoding does not allow
        ControlChar,    // NUL or another control character
        LineTooLong,
        TableTooLarge,
    };

    LineSource(QIODevice *file, const TextEncoding &encoding, const TableLimits &limits)
        : file(file), given(encoding), limits(limits)
    {
    }

    Problem problem() const { return trouble; }
    // Where the problem stands in the line being read (from 1, counted in
    // UTF-16 code units as editors count), and the character found there.
    int column() const { return badColumn; }
    uint character() const { return badChar; }
    TextEncoding encoding() const { return used; }
    bool encodingFromMark() const { return byteOrderMark; }
    // Whether the line last handed out holds printable ASCII only, without
    // blanks: most lines of a table, which need no closer look.
    bool linePlain() const { return plain; }
    // Whether the last line ended with the table rather than a line end.
    bool lastLineUnended() const { return unended; }

    // The next line, without its end; false at the end of the table or at
    // a problem.
    bool next(const char *&line, int &size)
    {
        for (;;) {
            const int end = findLineEnd();
            if (trouble != None)
                return false;
            if (end >= 0) {
                if (end - start - extraBytes > limits.lineLength)
                    return fail(LineTooLong);
                line = text.constData() + start;
                size = end - start;
                start = end + 1;
                scanned = start;
                skipLf = text.at(end) == '\r';
                plain = !otherSeen;
                otherSeen = false;
                extraBytes = 0;
                return true;
            }
            if (scanned - start - extraBytes > limits.lineLength)
                return fail(LineTooLong);
            if (!fill()) {
                if (trouble != None)
                    return false;
                // A character cut short by the end of the file.
                if (scanned < text.size())
                    return fail(InvalidBytes, scanned);
                if (start >= text.size())
                    return false;
                line = text.constData() + start;
                size = text.size() - start;
                start = scanned = text.size();
                plain = !otherSeen;
                unended = true;
                return true;
            }
        }
    }

private:
    // at: where in the text the problem stands, if anywhere.
    bool fail(Problem problem, int at = -1, uint character = 0)
    {
        trouble = problem;
        if (at >= 0) {
            badColumn = QString::fromUtf8(text.constData() + start, at - start).size() + 1;
            badChar = character;
        }
        return false;
    }

    // The UTF-8 character at p, of at most available bytes: its size, 0
    // when it is cut short there, -1 when the bytes are no character.
    static int decode(const uchar *p, int available, uint &character)
    {
        const uchar lead = p[0];
        int size;
        if (lead >= 0xc2 && lead <= 0xdf) {
            size = 2;
            character = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            size = 3;
            character = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            size = 4;
            character = lead & 0x07;
        } else {
            return -1;
        }
        for (int k = 1; k < size; ++k) {
            if (k >= available)
                return 0;
            if ((p[k] & 0xc0) != 0x80)
                return -1;
            character = character << 6 | (p[k] & 0x3f);
            // Overlong forms, surrogates and what lies past U+10FFFF show
            // in the first two bytes.
            if (k == 1 && size == 3 && (character < 0x20 || (character >= 0x360 && character <= 0x37f)))
                return -1;
            if (k == 1 && size == 4 && (character < 0x10 || character > 0x10f))
                return -1;
        }
        return size;
    }

    // The end of the line at start, or -1 when the text holds none yet.
    // Each byte is looked at once, however many chunks a line spans.
    int findLineEnd()
    {
        if (skipLf && start < text.size()) {
            if (text.at(start) == '\n')
                scanned = ++start;
            skipLf = false;
        }
        const uchar *data = reinterpret_cast<const uchar *>(text.constData());
        // Decoded text stops where the bytes turned invalid.
        const int size = invalidAt >= 0 ? invalidAt : text.size();
        int i = scanned;
        while (i < size) {
            // Printable ASCII but the blank, eight bytes at a time.
            while (i + 8 <= size) {
                const quint64 word = ByteScan::load(reinterpret_cast<const char *>(data) + i);
                if ((ByteScan::below(word, 0x21) | ByteScan::equal(word, 0x7f) | (word & ByteScan::highs)) != 0)
                    break;
                i += 8;
            }
            if (i == size)
                break;
            const uchar u = data[i];
            // Printable ASCII but the blank, almost every byte of a table.
            if (uchar(u - 0x21) < 0x5e) {
                ++i;
                continue;
            }
            if (u == '\n' || u == '\r')
                return i;
            otherSeen = true;
            if (u == ' ' || u == '\t') {
                ++i;
                continue;
            }
            if (u < 0x80) {
                fail(ControlChar, i, u);
                return -1;
            }
            uint character = 0;
            const int length = decode(data + i, size - i, character);
            if (length == 0)
                break; // the rest of the character comes with the next chunk
            if (length < 0) {
                fail(InvalidBytes, i);
                return -1;
            }
            if (character <= 0x9f) {
                fail(ControlChar, i, character);
                return -1;
            }
            i += length;
            // Bytes beyond the UTF-16 code units of the character.
            extraBytes += length == 4 ? 2 : length - 1;
        }
        if (i == invalidAt) {
            fail(InvalidBytes, i);
            return -1;
        }
        scanned = i;
        return -1;
    }

    // Appends the next chunk to what is left of the text; false at the end
    // or at a problem.
    bool fill()
    {
        bytes.resize(int(chunkSize));
        qint64 got = file->read(bytes.data(), chunkSize);
        // A byte-order mark needs its first four bytes together, which a
        // pipe may hand over one at a time.
        while (!used.isValid() && got >= 0 && got < 4) {
            const qint64 more = file->read(bytes.data() + got, chunkSize - got);
            if (more <= 0) {
                if (more < 0)
                    got = -1;
                break;
            }
            got += more;
        }
        if (got == 0 && decoder) {
            // A character cut short by the end is invalid.
            appendDecoded(nullptr, 0, true);
            decoder.reset();
            return true;
        }
        if (got <= 0) {
            // A failing disk must not pass for the end of the table.
            if (got < 0)
                trouble = ReadError;
            return false;
        }
        total += got;
        if (total > limits.tableBytes) {
            trouble = TableTooLarge;
            return false;
        }
        bytes.resize(int(got));
        if (!used.isValid()) {
            // A byte-order mark decides; otherwise the given encoding.
            int markSize = 0;
            const TextEncoding marked = TextEncoding::fromByteOrderMark(bytes, &markSize);
            byteOrderMark = marked.isValid();
            used = byteOrderMark ? marked : given;
            if (!used.isUtf8())
                decoder.reset(new TextDecoder(used));
            bytes.remove(0, markSize);
        }
        text.remove(0, start);
        scanned -= start;
        start = 0;
        if (!decoder) {
            // Copied, not shared: both buffers keep their memory from chunk
            // to chunk, and fresh memory costs a page fault per page.
            text.append(bytes.constData(), bytes.size());
            return true;
        }
        appendDecoded(bytes.constData(), bytes.size(), false);
        return true;
    }

    // Appends the text of the bytes as UTF-8, up to the first that are
    // not valid, and marks where they start.
    void appendDecoded(const char *data, int size, bool last)
    {
        decoded.resize(0); // keeps its room
        const bool valid = decoder->decode(data, size, decoded, last);
        text += decoded.toUtf8();
        if (!valid)
            invalidAt = text.size();
    }

    static constexpr qint64 chunkSize = 1 << 20;
    QIODevice *file;
    TextEncoding given;
    TextEncoding used; // once the first bytes are read
    bool byteOrderMark = false;
    const TableLimits &limits;
    QByteArray bytes;
    QScopedPointer<TextDecoder> decoder; // for a table that is not UTF-8
    QString decoded;
    int invalidAt = -1; // where in the text decoded bytes turned invalid
    QByteArray text; // UTF-8
    int start = 0;
    int scanned = 0; // text before it holds no line end
    int extraBytes = 0; // in the line being scanned, bytes beyond its UTF-16 code units
    qint64 total = 0;
    bool skipLf = false;
    bool otherSeen = false; // in the line being scanned
    bool plain = true;
    bool unended = false;
    Problem trouble = None;
    int badColumn = 0;
    uint badChar = 0;
};

bool holdsWhitespace(const char *text, int size)
{
    for (int i = 0; i < size; ++i) {
        if (text[i] == ' ' || text[i] == '\t')
            return true;
        if (uchar(text[i]) >= 0x80) {
            const QString wide = QString::fromUtf8(text + i, size - i);
            return std::any_of(wide.cbegin(), wide.cend(), [](QChar c) { return c.isSpace(); });
        }
    }
    return false;
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 0);
}

// Where reading stopped short of the end or a problem of the lines: at a
// limit, in the given row.
struct RowsRead
{
    enum Stop { Lines, TooManyRows, TooManyFields };
    Stop stop = Lines;
    int row = 0;
};

// Reads the rows of lines into table, their fields numbered in pool, until
// the end, a problem of the lines, or a limit; rows with a blank in a field
// after the second go to blankRows. tableBytes, where known (else -1), is
// about the bytes of all lines: with the first rows' bytes it tells about
// how many rows the table has.
RowsRead readRows(LineSource &lines, QChar separator, const TableLimits &limits, FieldPool &pool,
                  FieldTable &table, QVector<int> &blankRows, qint64 tableBytes,
                  const std::function<void()> &progressed)
{
    const FieldRow blankRow{ BlankKind, EmptyField, EmptyField };
    CsvSplitter split(separator);
    const char *line = nullptr;
    int size = 0;
    RowBatch batch;
    Numbering numbering(pool, table, blankRow);
    RowsRead read;
    qint64 fieldCount = 0;
    qint64 firstBytes = 0;
    bool first = true;
    for (int row = 0; lines.next(line, size); ++row) {
        if ((row & 0xfff) == 0)
            progressed();
        if (row >= limits.rows) {
            read.stop = RowsRead::TooManyRows;
            read.row = row;
            return read;
        }
        int fields = 0;
        bool blanks = false;
        for (int next = 0; next >= 0 && next < size;) {
            next = split.take(line, size, next);
            if (split.size() == 0)
                continue;
            if (split.data()[0] == '#')
                break;
            // Members and rule fields with a blank are checked later, once
            // rule keys are known.
            if (!lines.linePlain() && fields >= 2 && !blanks)
                blanks = holdsWhitespace(split.data(), split.size());
            batch.addField(split.data(), split.size());
            ++fields;
        }
        batch.endRow();
        fieldCount += fields;
        if (fieldCount > limits.fields) {
            read.stop = RowsRead::TooManyFields;
            read.row = row;
            return read;
        }
        if (blanks)
            blankRows.append(row);
        if (first)
            firstBytes += size + 1;
        if (batch.full()) {
            if (first && tableBytes > 0) {
                batch.expectRows(int(qMin(qint64(row + 1) * tableBytes / qMax(firstBytes, qint64(1)),
                                          qint64(limits.rows))));
            }
            first = false;
            numbering.hand(batch);
        }
    }
    numbering.hand(batch);
    numbering.finish();
    return read;
}

} // namespace

bool TableReader::read(const QString &path, Table &table)
{
    table.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(0, tr("Can't open %1 as a CSV file to read.").arg(path));
    return read(&file, path, table);
}

bool TableReader::fail(int csvLine, const QString &text)
{
    failure = Message{ Message::Error, csvLine, text };
    return false;
}

bool TableReader::read(QIODevice *device, const QString &csvFileName, Table &table)
{
    table.clear();
    blankRows.clear();
    found.clear();
    failure = Message();
    // A file known to be too large is refused before it is read.
    if (!device->isSequential() && device->size() > limits.tableBytes) {
        return fail(0, tr("Can't read %1: the table is larger than %2, the limit for a table.")
                               .arg(csvFileName, sizeText(limits.tableBytes)));
    }

    // A workbook is told by its content, whatever its name.
    if (!sheet.isEmpty()
        || WorkbookReader::kindOf(device->peek(WorkbookReader::headSize)) != WorkbookReader::NoWorkbook)
        return readWorkbook(device, csvFileName, table);
    // A file that changes while it is read (a spreadsheet saving it, a
    // copy still running) gives no table that can be trusted whole.
    QFileDevice *file = qobject_cast<QFileDevice *>(device);
    const qint64 sizeAtOpen = device->isSequential() ? -1 : device->size();
    const QDateTime modifiedAtOpen = file ? file->fileTime(QFileDevice::FileModificationTime) : QDateTime();
    // A pipe's expected size is a guess: room beyond the limit is never taken.
    const qint64 expected = qMin(sizeAtOpen >= 0 ? sizeAtOpen : expectedSize, limits.tableBytes);
    if (expected > 0)
        table.pool.reserve(expected);
    LineSource lines(device, encoding.isValid() ? encoding : TextEncoding::locale(), limits);
    const RowsRead read = readRows(lines, separator, limits, table.pool, table.rows, blankRows, expected, [&] {
        if (progress)
            progress(device->pos(), device->isSequential() ? 0 : device->size());
    });
    switch (read.stop) {
    case RowsRead::Lines:
        break;
    case RowsRead::TooManyRows:
        return fail(read.row + 1, tr("Can't read %1: the table has more than %2 rows, the limit for a table.")
                                          .arg(csvFileName).arg(limits.rows));
    case RowsRead::TooManyFields:
        return fail(read.row + 1, tr("Can't read %1: the table has more than %2 fields, the limit for a table.")
                                          .arg(csvFileName).arg(limits.fields));
    }

    const int csvLine = table.rows.size() + 1;
    const QString where = tr("CSV line %1, column %2").arg(csvLine).arg(lines.column());
    switch (lines.problem()) {
    case LineSource::None:
        break;
    case LineSource::ReadError:
        return fail(csvLine, tr("Can't read %1 past CSV line %2: %3.")
                                  .arg(csvFileName).arg(table.rows.size()).arg(device->errorString()));
    case LineSource::InvalidBytes: {
        const QString encodingName = lines.encoding().name();
        // A byte-order mark decides over --encoding.
        if (lines.encodingFromMark())
            return fail(csvLine, tr("Can't read %1: %2 holds bytes that are not valid %3, the encoding its "
                                 "byte-order mark names. Save the table again as %3.")
                                      .arg(csvFileName, where, encodingName));
        else
            return fail(csvLine, tr("Can't read %1: %2 holds bytes that are not valid %3. Give the table's encoding "
                                 "with --encoding NAME (for example --encoding windows-1252), or save the table "
                                 "as UTF-8.")
                                      .arg(csvFileName, where,
                                           encoding.isValid() ? encodingName
                                                    : tr("%1 (the locale's encoding)").arg(encodingName)));
    }
    case LineSource::ControlChar: {
        const QString code = QString::number(lines.character(), 16).toUpper();
        return fail(csvLine, tr("Can't read %1: %2 holds the control character U+%3. Not a text table?")
                                  .arg(csvFileName, where, code.rightJustified(4, QLatin1Char('0'))));
    }
    case LineSource::LineTooLong:
        return fail(csvLine, tr("Can't read %1: CSV line %2 is longer than %3 characters, the limit for a line. "
                             "Not a text table?")
                                  .arg(csvFileName).arg(csvLine).arg(limits.lineLength));
    case LineSource::TableTooLarge:
        return fail(csvLine, tr("Can't read %1: the table is larger than %2, the limit for a table.")
                                  .arg(csvFileName, sizeText(limits.tableBytes)));
    }

    if (sizeAtOpen >= 0
        && (device->pos() != sizeAtOpen || device->size() != sizeAtOpen
            || (file && file->fileTime(QFileDevice::FileModificationTime) != modifiedAtOpen))) {
        return fail(0, tr("Can't read %1: it changed while it was read (%2 bytes when opened, %3 read, %4 bytes now). "
                          "Load it again once it is saved whole.")
                               .arg(csvFileName)
                               .arg(sizeAtOpen)
                               .arg(device->pos())
                               .arg(device->size()));
    }
    // A table cut short (a partial copy, a pipe that broke) most often
    // ends inside a line: a row cut in a member still makes an alias, and
    // one cut in a rule leaves the aliases that use it with the bare key.
    // Many spreadsheets end the last line, some don't: a warning.
    const FieldTable &rows = table.rows;
    if (lines.lastLineUnended() && !rows.isEmpty() && !rows.last().isEmpty() && rows.last().at(0) != BlankKind) {
        const int kind = rows.last().at(0);
        const int line = int(rows.size());
        QString text;
        if (kind == AliasKind)
            text = tr("CSV line %1: the table ends inside this alias row, without a line end; it may have been cut "
                      "short. Check its last alias, and end the table with a line end.");
        else if (kind == RuleKind)
            text = tr("CSV line %1: the table ends inside this rule row, without a line end; it may have been cut "
                      "short. Check its last rules, and end the table with a line end.");
        else if (kind == CommentKind)
            text = tr("CSV line %1: the table ends inside this comment row, without a line end; it may have been "
                      "cut short. Check its last rows, and end the table with a line end.");
        else
            text = tr("CSV line %1: the table ends inside this row, without a line end; it may have been cut "
                      "short. Check its last rows, and end the table with a line end.");
        found.append(Message{ Message::Warning, line, text.arg(line), QStringLiteral("cut-short"),
                              kind == AliasKind && rows.last().size() > 1 ? table.pool.string(rows.last().at(1))
                                                                          : QString() });
    }
    return true;
}

bool separatorFromName(const QString &name, QChar *separator)
{
    if (name == QLatin1String("tab")) {
        *separator = QLatin1Char('\t');
        return true;
    }
    if (name.size() != 1 || name.at(0) == QLatin1Char('"') || name.at(0) == QLatin1Char('\n')
        || name.at(0) == QLatin1Char('\r'))
        return false;
    *separator = name.at(0);
    return true;
}
