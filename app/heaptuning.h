#ifndef HEAPTUNING_H
#define HEAPTUNING_H

#include <QtGlobal>

// Sets the C library's heap up for one pass over a table of about
// tableBytes: memory, once taken, is kept and reused, and the heap takes
// its room at once, in large memory pages where the system offers them on
// request. On virtual machines each first touch of a fresh small page
// costs several microseconds, and a run over a large table touches
// hundreds of megabytes: with large pages the 100k-alias benchmark table
// converts in two thirds of the time. Does nothing where the C library
// offers no such settings.
//
// All threads share the one heap unless threads is Threads::OwnHeaps: a
// run whose threads all allocate at once waits less on each other with a
// heap each.
enum class Threads { SharedHeap, OwnHeaps };
void tuneHeapForOnePass(qint64 tableBytes, Threads threads = Threads::SharedHeap);

#endif // HEAPTUNING_H
