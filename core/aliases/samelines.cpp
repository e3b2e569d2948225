#include "core/aliases/samelines.h"

SameLines::SameLines(const QString &path)
    : old(path)
{
    same = !path.isEmpty() && old.open(QIODevice::ReadOnly) && skipHeader();
}

// Five comment lines, which the mail system skips: the program, the table
// and the date (which differs from run to run).
bool SameLines::skipHeader()
{
    const QByteArray starts[] = { "#\n", "#aliases made by quillet\n", "#   from ", "#   on   ", "#\n" };
    for (const QByteArray &start : starts) {
        const QByteArray line = old.readLine(1 << 16);
        if (!line.startsWith(start) || !line.endsWith('\n'))
            return false;
    }
    return true;
}

void SameLines::compare(const QByteArray &bytes)
{
    if (!same)
        return;
    buffer.resize(bytes.size());
    same = old.read(buffer.data(), buffer.size()) == buffer.size() && buffer == bytes;
}

bool SameLines::allSame()
{
    char next;
    return same && old.read(&next, 1) == 0;
}
