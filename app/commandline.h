#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QString>

class OptionStore;

// What the program answers without building a window ("--help",
// "--version"); empty when the options ask for no such answer.
QString earlyAnswer(const OptionStore &store);

// A batch run ("-x") on a machine without a display has no use for one.
bool needsOffscreenPlatform(const OptionStore &store);

#endif // COMMANDLINE_H
