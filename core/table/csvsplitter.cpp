#include "core/table/csvsplitter.h"
#include "core/table/bytescan.h"

#include <QString>
#include <QVector>

#include <cstring>

namespace {

// Whether the UTF-8 character of size bytes at text is whitespace.
bool isSpace(const char *text, int size)
{
    if (size == 1)
        return *text == ' ' || *text == '\t';
    const QString character = QString::fromUtf8(text, size);
    return !character.isEmpty() && QChar::isSpace(character.toUcs4().value(0));
}

// The size of the UTF-8 character that starts with byte, within most bytes.
int characterSize(uchar byte, int most)
{
    const int size = byte < 0xc0 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
    return qMin(size, most);
}

} // namespace

CsvSplitter::CsvSplitter(QChar separator)
    : separator(QString(separator).toUtf8())
{
}

int CsvSplitter::take(const char *line, int size, int from)
{
    const char first = separator.at(0);
    const int separatorSize = separator.size();
    const auto separatorAt = [&](int i) {
        return line[i] == first
                && (separatorSize == 1
                    || (i + separatorSize <= size && std::memcmp(line + i, separator.constData(), size_t(separatorSize)) == 0));
    };

    // Most fields hold no quote and are taken as they stand in the line.
    int i = from;
    for (;;) {
        while (i + 8 <= size) {
            const quint64 word = ByteScan::load(line + i);
            const quint64 found = ByteScan::equal(word, '"') | ByteScan::equal(word, uchar(first));
            if (found) {
                i += ByteScan::first(found);
                break;
            }
            i += 8;
        }
        while (i < size && line[i] != '"' && line[i] != first)
            ++i;
        if (i == size || line[i] == '"' || separatorAt(i))
            break;
        ++i; // the first byte of a longer separator, alone
    }
    int next = -1;
    if (i == size || line[i] != '"') {
        if (i < size)
            next = i + separatorSize;
        fieldData = line + from;
        fieldSize = i - from;
    } else {
        buffer.resize(0); // keeps its room for the next field
        bool quoted = false;
        int run = from; // start of the text not yet taken
        for (; i < size; ++i) {
            if (line[i] == '"') {
                buffer.append(line + run, i - run);
                run = i + 1;
                quoted = !quoted;
            } else if (!quoted && separatorAt(i)) {
                next = i + separatorSize;
                break;
            }
        }
        buffer.append(line + run, i - run);
        fieldData = buffer.constData();
        fieldSize = buffer.size();
    }
    trim();
    return next;
}

// Hand-typed tables put blanks after the separators, and spreadsheets
// export no-break spaces: the mail system would read a name with a
// leading blank as the rest of the line above.
void CsvSplitter::trim()
{
    while (fieldSize > 0) {
        int last = fieldSize - 1;
        while (last > 0 && (uchar(fieldData[last]) & 0xc0) == 0x80)
            --last;
        if (!isSpace(fieldData + last, fieldSize - last))
            break;
        fieldSize = last;
    }
    while (fieldSize > 0) {
        const int length = characterSize(uchar(*fieldData), fieldSize);
        if (!isSpace(fieldData, length))
            break;
        fieldData += length;
        fieldSize -= length;
    }
}
