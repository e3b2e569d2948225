#ifndef BATCHRUN_H
#define BATCHRUN_H

class OptionStore;

// Runs the actions of a command line with "-x" or "--check" without a
// window: no widget, no platform plugin, no display. Prints warnings and
// errors on standard error and, for "--check", its summary on standard
// output, and answers the exit code: 0 when every action succeeded, 1 when
// a load or a write failed or was refused, and for "--check" 2 when the
// load warned. The table stays in memory: the caller ends the process
// right after, which frees it at once.
int runBatch(const OptionStore &store);

#endif // BATCHRUN_H
