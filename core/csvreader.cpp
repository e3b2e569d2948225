#include "core/conversion.h"
#include "core/fieldpool.h"

#include <QFile>
#include <QScopedPointer>
#include <QTextCodec>

namespace {

// Reads a file in chunks and hands out its lines, ended by LF, CRLF or a
// lone CR (older spreadsheets on the Mac write those), in any mix.
class LineSource
{
public:
    explicit LineSource(QIODevice *file) : file(file) {}

    // Whether reading stopped at an error rather than at the end.
    bool readFailed() const { return failed; }

    // The next line, without its end, or false at the end of the file.
    bool next(QStringView &line)
    {
        for (;;) {
            const int end = findLineEnd();
            if (end >= 0) {
                line = QStringView(text).mid(start, end - start);
                start = end + 1;
                skipLf = text.at(end) == QLatin1Char('\r');
                return true;
            }
            if (!fill()) {
                if (failed || start >= text.size())
                    return false;
                line = QStringView(text).mid(start);
                start = text.size();
                return true;
            }
        }
    }

private:
    int findLineEnd()
    {
        if (skipLf && start < text.size()) {
            if (text.at(start) == QLatin1Char('\n'))
                ++start;
            skipLf = false;
        }
        const QChar *data = text.constData();
        for (int i = start; i < text.size(); ++i) {
            if (data[i] == QLatin1Char('\n') || data[i] == QLatin1Char('\r'))
                return i;
        }
        return -1;
    }

    // Appends the next chunk to what is left of the text; false at the end.
    bool fill()
    {
        bytes.resize(chunkSize);
        const qint64 got = file->read(bytes.data(), chunkSize);
        if (got <= 0) {
            // A failing disk must not pass for the end of the table.
            failed = got < 0;
            return false;
        }
        bytes.resize(int(got));
        if (!decoder) {
            // A byte-order mark decides; otherwise the locale's codec.
            QTextCodec *codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForLocale());
            decoder.reset(codec->makeDecoder());
        }
        text.remove(0, start);
        start = 0;
        text += decoder->toUnicode(bytes);
        return true;
    }

    static constexpr qint64 chunkSize = 1 << 20;
    QIODevice *file;
    QByteArray bytes;
    QScopedPointer<QTextDecoder> decoder;
    QString text;
    int start = 0;
    bool skipLf = false;
    bool failed = false;
};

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
    // Equal fields share one string: less memory for large tables, and
    // rule expansion can tell equal fields by their shared data alone.
    FieldPool pool;
    const Row blankRow{ pool.shared(u"B"), QString(), QString() };

    LineSource lines(device);
    QStringView line;
    QString field;
    // Gathered here, then copied once at their final size: no row grows.
    Row fields;
    while (lines.next(line)) {
        if ((table.size() & 0xfff) == 0)
            progressed(Stage::Reading, device->pos(), device->isSequential() ? 0 : device->size());
        fields.clear();
        for (int next = 0; next >= 0 && next < line.size();) {
            next = takeCsvField(line, next, field);
            if (field.startsWith(QLatin1Char('#')))
                break;
            if (!field.isEmpty())
                fields.append(pool.shared(field));
        }
        table.append(fields.isEmpty() ? blankRow : Row(fields.cbegin(), fields.cend()));
    }
    if (lines.readFailed())
        failLoad(table.size() + 1, tr("Can't read %1 past CSV line %2: %3.")
                                           .arg(csvFileName).arg(table.size()).arg(device->errorString()));
}

int takeCsvField(QStringView line, int from, QString &field)
{
    field.resize(0); // keeps the buffer for the next field
    const QChar *text = line.data();
    bool quoted = false;
    int run = from; // start of the text not yet appended
    for (int i = from; i < line.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            field.append(text + run, i - run);
            run = i + 1;
            quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            field.append(text + run, i - run);
            return i + 1;
        }
    }
    field.append(text + run, int(line.size()) - run);
    return -1;
}
