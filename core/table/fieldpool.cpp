#include "core/table/fieldpool.h"

#include <QHash>

#include <cstring>
#include <limits>
#include <new>
#if !defined(__GNUC__) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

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

// A hint that p is read soon.
inline void prefetchMemory(const void *p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#elif defined(_M_X64) || defined(_M_IX86)
    _mm_prefetch(static_cast<const char *>(p), _MM_HINT_T0);
#else
    Q_UNUSED(p);
#endif
}

} // namespace

int FieldPool::intern(const char *text, int length)
{
    makeRoom(1);
    return intern(text, length, hashOf(text, size_t(length)));
}

void FieldPool::intern(const Text *texts, int count, int *ids)
{
    const int batch = 32;
    uint hashes[batch];
    for (int first = 0; first < count; first += batch) {
        const int n = qMin(batch, count - first);
        const Text *text = texts + first;
        makeRoom(n);
        // The cells, then the texts they point to, then the comparisons.
        for (int i = 0; i < n; ++i) {
            hashes[i] = hashOf(text[i].data, size_t(text[i].size));
            prefetchMemory(&cells[size_t(home(hashes[i]))]);
        }
        for (int i = 0; i < n; ++i) {
            const Cell &cell = cells[size_t(home(hashes[i]))];
            if (cell.id >= 0 && cell.hash == hashes[i])
                prefetchMemory(block.data() + starts[size_t(cell.id)]);
        }
        for (int i = 0; i < n; ++i)
            ids[first + i] = intern(text[i].data, text[i].size, hashes[i]);
    }
}

// At most three quarters full: probe runs stay short with a hash that
// spreads, and fewer cells are fewer pages to touch.
void FieldPool::makeRoom(int more)
{
    while ((count() + more) * qint64(4) > qint64(cells.size()) * 3)
        grow();
}

// The cell holding text, or the free one where it would go.
int FieldPool::cellOf(const char *text, int length, uint hash) const
{
    const int mask = int(cells.size()) - 1;
    for (int i = home(hash);; i = (i + 1) & mask) {
        const Cell &cell = cells[i];
        if (cell.id < 0
            || (cell.hash == hash && size(cell.id) == length && std::memcmp(data(cell.id), text, size_t(length)) == 0))
            return i;
    }
}

int FieldPool::intern(const char *text, int length, uint hash)
{
    Cell &cell = cells[cellOf(text, length, hash)];
    if (cell.id < 0) {
        if (block.size() + size_t(length) > std::numeric_limits<quint32>::max())
            throw std::bad_alloc();
        block.insert(block.end(), text, text + length);
        starts.push_back(quint32(block.size()));
        cell = Cell{ hash, count() - 1 };
    }
    return cell.id;
}

void FieldPool::prefetch(const char *text, int length) const
{
    if (!cells.empty())
        prefetchMemory(&cells[size_t(home(hashOf(text, size_t(length))))]);
}

int FieldPool::find(const char *text, int length) const
{
    if (cells.empty())
        return -1;
    return cells[cellOf(text, length, hashOf(text, size_t(length)))].id;
}

void FieldPool::clear()
{
    std::vector<char>().swap(block);
    std::vector<quint32>(1, 0).swap(starts);
    std::vector<Cell>().swap(cells);
    shift = 32;
}

void FieldPool::reserve(qint64 bytes)
{
    block.reserve(size_t(qBound(qint64(0), bytes, qint64(std::numeric_limits<quint32>::max()))));
}

void FieldPool::grow()
{
    rehash(cells.empty() ? size_t(1) << 12 : cells.size() * 2);
}

void FieldPool::reserveTexts(int count)
{
    // Every cell is touched when taken, and a count guessed ahead may be
    // far too high: room for a few million at most, the pool grows past it.
    count = qBound(0, count, 1 << 21);
    size_t size = 16;
    while (size * 3 < size_t(count) * 4)
        size *= 2;
    if (size > cells.size())
        rehash(size);
    starts.reserve(size_t(count) + 1);
}

// Takes size cells, a power of two, and places the texts in them anew.
// Fields such as "alias-0001", "alias-0002"... can hash to neighbouring
// values; the top bits of a multiplied hash spread them over the array.
void FieldPool::rehash(size_t size)
{
    std::vector<Cell> old(size);
    old.swap(cells);
    shift = 32;
    for (size_t n = cells.size(); n > 1; n /= 2)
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
