#include "app/heaptuning.h"

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Blocks up to this size come from the heap; larger ones are mapped apart.
const size_t heapBlock = size_t(32) << 20;
// The room taken at once: a run takes about two to four times its table.
const qint64 roomPerTableByte = 4;
const qint64 maximumRoom = qint64(2) << 30;

} // namespace

void tuneHeapForOnePass(qint64 tableBytes, Threads threads)
{
    // One heap for all threads, large blocks from it too, never trimmed.
    if (threads == Threads::SharedHeap)
        mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, int(heapBlock));
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());

    // Grows the heap to its room by taking and giving back blocks, which
    // touches none of its pages, then advises the whole of it at once: the
    // kernel gives large pages as they are first touched.
    const qint64 room = qBound(qint64(heapBlock), tableBytes * roomPerTableByte, maximumRoom);
    std::vector<void *> blocks;
    for (qint64 taken = 0; taken < room; taken += qint64(heapBlock)) {
        void *block = std::malloc(heapBlock - 4096);
        if (!block)
            break;
        blocks.push_back(block);
    }
    if (blocks.empty())
        return;
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(blocks.front()) + page - 1) & ~(page - 1);
    for (void *block : blocks)
        std::free(block);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(page - 1);
    // Only when the blocks came from the heap's end as expected, and not,
    // say, from a checking allocator's mappings elsewhere.
    if (end > start && end - start <= std::uintptr_t(room) + heapBlock)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
}
#else
void tuneHeapForOnePass(qint64, Threads)
{
}
#endif
