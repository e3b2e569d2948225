#ifndef IMPORTRUN_H
#define IMPORTRUN_H

class OptionStore;

// Runs "--import FILE" without a window: turns the aliases file into a
// table, written to standard output or to the file "-o" names (whole or not
// at all). Warnings, errors and the summary of "--factor" go to standard
// error. Answers 0 when the table was written, 1 when not.
int runImport(const OptionStore &store);

#endif // IMPORTRUN_H
