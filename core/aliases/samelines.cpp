#include "core/aliases/samelines.h"

#include <algorithm>

namespace {

// The header line that holds the date, which differs from run to run.
const QByteArray datePrefix = QByteArrayLiteral("#   on   ");

} // namespace

SameLines::SameLines(const QString &path)
    : old(path)
{
    // An old file that can't be opened differs from the first line.
    same = !path.isEmpty();
    if (same)
        old.open(QIODevice::ReadOnly);
}

bool SameLines::compareHeaderLine(const char *line, int size)
{
    if (!old.isOpen())
        return false;
    const QByteArray oldLine = old.readLine(1 << 16);
    const QByteArray newLine = QByteArray::fromRawData(line, size);
    if (newLine.startsWith(datePrefix))
        return oldLine.startsWith(datePrefix) && oldLine.endsWith('\n');
    return oldLine == newLine;
}

int SameLines::compare(const QByteArray &bytes)
{
    if (!same)
        return -1;
    int at = 0;
    while (headerLinesLeft > 0 && at < bytes.size()) {
        const int end = bytes.indexOf('\n', at);
        // The header is written in whole lines.
        if (end < 0 || !compareHeaderLine(bytes.constData() + at, end + 1 - at)) {
            same = false;
            return 0;
        }
        if (--headerLinesLeft == 0)
            bodyAt = sameEnd = old.pos();
        at = end + 1;
    }
    if (at == bytes.size())
        return -1;
    const int size = bytes.size() - at;
    buffer.resize(size);
    const int got = int(qMax(old.read(buffer.data(), size), qint64(0)));
    const char *const start = bytes.constData() + at;
    const char *const mismatch = std::mismatch(start, start + got, buffer.constData()).first;
    if (got == size && mismatch == start + size) {
        sameEnd += size;
        return -1;
    }
    same = false;
    // The line of the first difference starts after the last line break
    // before it; the pieces written start lines.
    const int lineStart = int(std::find(std::make_reverse_iterator(mismatch), std::make_reverse_iterator(start), '\n').base() - bytes.constData());
    sameEnd += lineStart - at;
    return lineStart;
}

bool SameLines::allSame()
{
    char next;
    return same && headerLinesLeft == 0 && old.read(&next, 1) == 0;
}
