#include "core/conversion.h"
#include "core/fieldpool.h"

#include <QFile>
#include <QLocale>
#include <QScopedPointer>
#include <QTextCodec>

namespace {

// Reads a table in chunks and hands out its lines, ended by LF, CRLF or a
// lone CR (older spreadsheets on the Mac write those), in any mix. Stops at
// the first thing that is no part of a text table, and at the limits.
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

    LineSource(QIODevice *file, QTextCodec *codec, const Conversion::Limits &limits)
        : file(file), codec(codec), limits(limits)
    {
    }

    Problem problem() const { return trouble; }
    // Where the problem stands in the line being read (from 1), and the
    // character found there.
    int column() const { return badColumn; }
    QChar character() const { return badChar; }
    QTextCodec *encoding() const { return usedCodec; }
    bool encodingFromMark() const { return byteOrderMark; }
    // Whether the line last handed out holds printable ASCII only, without
    // blanks: most lines of a table, which need no closer look.
    bool linePlain() const { return plain; }

    // The next line, without its end; false at the end of the table or at
    // a problem.
    bool next(QStringView &line)
    {
        for (;;) {
            const int end = findLineEnd();
            if (trouble != None)
                return false;
            if (end >= 0) {
                if (end - start > limits.lineLength)
                    return fail(LineTooLong);
                line = QStringView(text).mid(start, end - start);
                start = end + 1;
                scanned = start;
                skipLf = text.at(end) == QLatin1Char('\r');
                plain = !otherSeen;
                otherSeen = false;
                return true;
            }
            if (text.size() - start > limits.lineLength)
                return fail(LineTooLong);
            if (!fill()) {
                if (trouble != None)
                    return false;
                // A character cut short by the end of the file.
                if (decoder && decoder->needsMoreData())
                    return fail(InvalidBytes, text.size());
                if (start >= text.size())
                    return false;
                line = QStringView(text).mid(start);
                start = scanned = text.size();
                plain = !otherSeen;
                return true;
            }
        }
    }

private:
    // at: where in the text the problem stands, if anywhere.
    bool fail(Problem problem, int at = -1)
    {
        trouble = problem;
        if (at >= 0) {
            badColumn = at - start + 1;
            badChar = at < text.size() ? text.at(at) : QChar();
        }
        return false;
    }

    // The end of the line at start, or -1 when the text holds none yet.
    // Each character is looked at once, however many chunks a line spans.
    int findLineEnd()
    {
        if (skipLf && start < text.size()) {
            if (text.at(start) == QLatin1Char('\n'))
                scanned = ++start;
            skipLf = false;
        }
        const QChar *data = text.constData();
        const int size = text.size();
        for (int i = scanned; i < size; ++i) {
            const ushort u = data[i].unicode();
            // Printable ASCII but the blank, almost every character of a table.
            if (ushort(u - 0x21) < 0x5e)
                continue;
            if (u == '\n' || u == '\r')
                return i;
            otherSeen = true;
            if (u == ' ' || u == '\t')
                continue;
            if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) {
                fail(ControlChar, i);
                return -1;
            }
            if (u == QChar::ReplacementCharacter && replacementIsInvalid()) {
                fail(InvalidBytes, i);
                return -1;
            }
        }
        scanned = size;
        return -1;
    }

    // The decoders put U+FFFD where bytes are invalid. Qt's own UTF
    // decoders say when they did, so that a U+FFFD written as such in a
    // UTF table passes (unless invalid bytes follow it in the same chunk:
    // then it is the one named); other decoders give no word, and their
    // encodings have no U+FFFD of their own.
    bool replacementIsInvalid() const
    {
        switch (usedCodec->mibEnum()) {
        case 106:                             // UTF-8
        case 1013: case 1014: case 1015:      // UTF-16
        case 1017: case 1018: case 1019:      // UTF-32
            return decoder->hasFailure();
        default:
            return true;
        }
    }

    // Appends the next chunk to what is left of the text; false at the end
    // or at a problem.
    bool fill()
    {
        bytes.resize(int(chunkSize));
        qint64 got = file->read(bytes.data(), chunkSize);
        // A byte-order mark needs its first four bytes together, which a
        // pipe may hand over one at a time.
        while (!decoder && got >= 0 && got < 4) {
            const qint64 more = file->read(bytes.data() + got, chunkSize - got);
            if (more <= 0) {
                if (more < 0)
                    got = -1;
                break;
            }
            got += more;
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
        if (!decoder) {
            // A byte-order mark decides; otherwise the given codec.
            QTextCodec *marked = QTextCodec::codecForUtfText(bytes, nullptr);
            byteOrderMark = marked != nullptr;
            usedCodec = marked ? marked : codec;
            decoder.reset(usedCodec->makeDecoder());
        }
        text.remove(0, start);
        scanned -= start;
        start = 0;
        text += decoder->toUnicode(bytes);
        return true;
    }

    static constexpr qint64 chunkSize = 1 << 20;
    QIODevice *file;
    QTextCodec *codec;
    QTextCodec *usedCodec = nullptr;
    bool byteOrderMark = false;
    const Conversion::Limits &limits;
    QByteArray bytes;
    QScopedPointer<QTextDecoder> decoder;
    QString text;
    int start = 0;
    int scanned = 0; // text before it holds no line end
    qint64 total = 0;
    bool skipLf = false;
    bool otherSeen = false; // in the line being scanned
    bool plain = true;
    Problem trouble = None;
    int badColumn = 0;
    QChar badChar;
};

bool holdsWhitespace(QStringView text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 0);
}

} // namespace

void Conversion::readCsv(const QString &fname)
{
    QFile file(fname);
    if (!file.open(QIODevice::ReadOnly)) {
        failLoad(0, tr("Can't open %1 as a CSV file to read.").arg(fname));
        return;
    }
    readCsv(&file);
}

void Conversion::readCsv(QIODevice *device)
{
    // A file known to be too large is refused before it is read.
    if (!device->isSequential() && device->size() > limits.tableBytes) {
        failLoad(0, tr("Can't read %1: the table is larger than %2, the limit for a table.")
                            .arg(csvFileName, sizeText(limits.tableBytes)));
        return;
    }

    // Equal fields share one string: less memory for large tables, and
    // rule expansion can tell equal fields by their shared data alone.
    FieldPool pool;
    const Row blankRow{ pool.shared(u"B"), QString(), QString() };

    QTextCodec *codec = encoding ? encoding : QTextCodec::codecForLocale();
    LineSource lines(device, codec, limits);
    QStringView line;
    QString field;
    // Gathered here, then copied once at their final size: no row grows.
    Row fields;
    qint64 fieldCount = 0;
    while (lines.next(line)) {
        if ((table.size() & 0xfff) == 0)
            progressed(Stage::Reading, device->pos(), device->isSequential() ? 0 : device->size());
        if (table.size() >= limits.rows) {
            failLoad(table.size() + 1, tr("Can't read %1: the table has more than %2 rows, the limit for a table.")
                                               .arg(csvFileName).arg(limits.rows));
            return;
        }
        fields.clear();
        bool blanks = false;
        for (int next = 0; next >= 0 && next < line.size();) {
            next = takeCsvField(line, next, field, separator);
            if (field.isEmpty())
                continue;
            if (field.at(0) == QLatin1Char('#'))
                break;
            // Members and rule fields with a blank are checked later, once
            // rule keys are known; the field is in the cache now.
            if (!lines.linePlain() && fields.size() >= 2 && !blanks)
                blanks = holdsWhitespace(field);
            fields.append(pool.shared(field));
        }
        fieldCount += fields.size();
        if (fieldCount > limits.fields) {
            failLoad(table.size() + 1, tr("Can't read %1: the table has more than %2 fields, the limit for a table.")
                                               .arg(csvFileName).arg(limits.fields));
            return;
        }
        if (blanks)
            rowsWithBlanks.append(table.size());
        table.append(fields.isEmpty() ? blankRow : Row(fields.cbegin(), fields.cend()));
    }

    const int csvLine = table.size() + 1;
    const QString where = tr("CSV line %1, column %2").arg(csvLine).arg(lines.column());
    switch (lines.problem()) {
    case LineSource::None:
        break;
    case LineSource::ReadError:
        failLoad(csvLine, tr("Can't read %1 past CSV line %2: %3.")
                                  .arg(csvFileName).arg(table.size()).arg(device->errorString()));
        break;
    case LineSource::InvalidBytes: {
        const QString encodingName = QString::fromLatin1(lines.encoding()->name());
        // A byte-order mark decides over --encoding.
        if (lines.encodingFromMark())
            failLoad(csvLine, tr("Can't read %1: %2 holds bytes that are not valid %3, the encoding its "
                                 "byte-order mark names. Save the table again as %3.")
                                      .arg(csvFileName, where, encodingName));
        else
            failLoad(csvLine, tr("Can't read %1: %2 holds bytes that are not valid %3. Give the table's encoding "
                                 "with --encoding NAME (for example --encoding windows-1252), or save the table "
                                 "as UTF-8.")
                                      .arg(csvFileName, where,
                                           encoding ? encodingName
                                                    : tr("%1 (the locale's encoding)").arg(encodingName)));
        break;
    }
    case LineSource::ControlChar: {
        const QString code = QString::number(lines.character().unicode(), 16).toUpper();
        failLoad(csvLine, tr("Can't read %1: %2 holds the control character U+%3. Not a text table?")
                                  .arg(csvFileName, where, code.rightJustified(4, QLatin1Char('0'))));
        break;
    }
    case LineSource::LineTooLong:
        failLoad(csvLine, tr("Can't read %1: CSV line %2 is longer than %3 characters, the limit for a line. "
                             "Not a text table?")
                                  .arg(csvFileName).arg(csvLine).arg(limits.lineLength));
        break;
    case LineSource::TableTooLarge:
        failLoad(csvLine, tr("Can't read %1: the table is larger than %2, the limit for a table.")
                                  .arg(csvFileName, sizeText(limits.tableBytes)));
        break;
    }
}

int takeCsvField(QStringView line, int from, QString &field, QChar separator)
{
    field.resize(0); // keeps the buffer for the next field
    const QChar *text = line.data();
    bool quoted = false;
    int run = from; // start of the text not yet appended
    int next = -1;
    for (int i = from; i < line.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            field.append(text + run, i - run);
            run = i + 1;
            quoted = !quoted;
        } else if (c == separator && !quoted) {
            next = i + 1;
            break;
        }
    }
    field.append(text + run, (next < 0 ? int(line.size()) : next - 1) - run);

    // Hand-typed tables put blanks after the separators, and spreadsheets
    // export no-break spaces: the mail system would read a name with a
    // leading blank as the rest of the line above.
    const QChar *data = field.constData();
    int end = field.size();
    while (end > 0 && data[end - 1].isSpace())
        --end;
    int begin = 0;
    while (begin < end && data[begin].isSpace())
        ++begin;
    if (end < field.size())
        field.truncate(end);
    if (begin > 0)
        field.remove(0, begin);
    return next;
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
