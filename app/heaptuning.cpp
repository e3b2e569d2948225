#include "app/heaptuning.h"

#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>

void tuneHeapForOnePass()
{
    // One heap for all threads, large blocks from it too (not mapped and
    // unmapped one by one), grown in large steps and never trimmed.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}
#else
void tuneHeapForOnePass()
{
}
#endif
