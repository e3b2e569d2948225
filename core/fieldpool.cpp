#include "core/fieldpool.h"

#include <QHash>

#include <cstring>
#include <limits>
#include <new>

namespace {

// A hash of eight bytes at a time. Qt's own hash of bytes keeps little of
// a long text's start, and fields such as "ann.berg@example.org" and
// "bob.berg@example.org" end alike. Seeded as QHash is, so that no table
// can be made to collide on purpose for every run.
uint hashOf(const char *text, size_t size)
{
    const quint64 multiplier = 0x9e3779b97f4a7c15ull;
    quint64 h = (quint64(qGlobalQHashSeed()) << 32 ^ size) * multiplier;
    while (size >= 8) {
        quint64 word;
        std::memcpy(&word, text, 8);
        h = (h ^ word) * multiplier;
        h ^= h >> 29;
        text += 8;
        size -= 8;
    }
    quint64 word = 0;
    std::memcpy(&word, text, size);
    h = (h ^ word) * multiplier;
    h ^= h >> 32;
    return uint(h);
}

} // namespace

int FieldPool::intern(const char *text, int length)
{
    if ((count() + 1) * 2 > int(cells.size()))
        grow();
    const uint hash = hashOf(text, size_t(length));
    const int mask = int(cells.size()) - 1;
    for (int i = home(hash);; i = (i + 1) & mask) {
        Cell &cell = cells[i];
        if (cell.id < 0) {
            if (block.size() + size_t(length) > std::numeric_limits<quint32>::max())
                throw std::bad_alloc();
            block.insert(block.end(), text, text + length);
            starts.push_back(quint32(block.size()));
            cell = Cell{ hash, count() - 1 };
            return cell.id;
        }
        if (cell.hash == hash && size(cell.id) == length && std::memcmp(data(cell.id), text, size_t(length)) == 0)
            return cell.id;
    }
}

void FieldPool::clear()
{
    std::vector<char>().swap(block);
    starts.assign(1, 0);
    std::vector<Cell>().swap(cells);
    shift = 32;
}

// Fields such as "alias-0001", "alias-0002"... can hash to neighbouring
// values; the top bits of a multiplied hash spread them over the array.
void FieldPool::grow()
{
    std::vector<Cell> old(cells.empty() ? size_t(1) << 12 : cells.size() * 2);
    old.swap(cells);
    shift = 32;
    for (size_t size = cells.size(); size > 1; size /= 2)
        --shift;
    const int mask = int(cells.size()) - 1;
    for (const Cell &cell : old) {
        if (cell.id < 0)
            continue;
        int i = home(cell.hash);
        while (cells[i].id >= 0)
            i = (i + 1) & mask;
        cells[i] = cell;
    }
}
