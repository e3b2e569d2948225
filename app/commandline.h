#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QString>

class OptionStore;

// The one-line synopsis, for usage errors.
QString usageLine();

// What the program answers without doing anything else ("--help",
// "--version"); empty when the options ask for no such answer.
QString earlyAnswer(const OptionStore &store);

// Why the command line can't be run: an option the program does not know,
// a plain argument that belongs to no option, or an option without the
// value it needs. Empty when the command line is sound.
QString usageError(const OptionStore &store, int argc, char **argv);

#endif // COMMANDLINE_H
