#include "core/aliases/samelines.h"

#include <cstring>

namespace {

// The header line that holds the date, which differs from run to run.
const QByteArray datePrefix = QByteArrayLiteral("#   on   ");

} // namespace

SameLines::SameLines(const QString &path)
    : old(path)
{
    same = !path.isEmpty() && old.open(QIODevice::ReadOnly);
}

bool SameLines::compareHeaderLine(const char *line, int size)
{
    const QByteArray oldLine = old.readLine(1 << 16);
    const QByteArray newLine = QByteArray::fromRawData(line, size);
    if (newLine.startsWith(datePrefix))
        return oldLine.startsWith(datePrefix) && oldLine.endsWith('\n');
    return oldLine == newLine;
}

void SameLines::compare(const QByteArray &bytes)
{
    int at = 0;
    while (same && headerLinesLeft > 0 && at < bytes.size()) {
        const int end = bytes.indexOf('\n', at);
        if (end < 0) {
            same = false; // the header is written in whole lines
            return;
        }
        same = compareHeaderLine(bytes.constData() + at, end + 1 - at);
        --headerLinesLeft;
        at = end + 1;
    }
    if (!same || at == bytes.size())
        return;
    const int size = bytes.size() - at;
    buffer.resize(size);
    same = old.read(buffer.data(), size) == size && std::memcmp(buffer.constData(), bytes.constData() + at, size_t(size)) == 0;
}

bool SameLines::allSame()
{
    char next;
    return same && headerLinesLeft == 0 && old.read(&next, 1) == 0;
}
