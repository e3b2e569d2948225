#ifndef HEAPTUNING_H
#define HEAPTUNING_H

// Sets the C library's heap up for one pass over a table: memory, once
// taken, is kept and reused rather than given back and taken afresh. A
// run over a large table frees and takes large blocks as its tables grow,
// and on virtual machines each first touch of a fresh page costs several
// microseconds: a fifth of a run, measured. Does nothing where the C
// library offers no such settings.
void tuneHeapForOnePass();

#endif // HEAPTUNING_H
