#ifndef WHORUN_H
#define WHORUN_H

#include <QString>

class OptionStore;
struct LocalSite;

// Runs "--who NAME" or "--where ADDRESS" without a window: follows mail
// through the aliases a table makes (-r, before anything is written) or an
// aliases file (-o, "aliases" by default) as the mail system would, and
// prints on standard output
//     --who:    KIND<TAB>TARGET<TAB>VIA    a line for each final target
//     --where:  ALIAS<TAB>VIA              a line for each alias reaching
//                                          it, then with -r the table rows
//                                          that name it: ROW<TAB>KIND NAME
// Answers 0 when done, 1 when the table or file can't be read or NAME is
// no alias. Nothing is run or written.
int runWho(const OptionStore &store);

// Runs "--check -o FILE" without a table: the whole-file checks of an
// existing aliases file. Answers 0 for a clean file, 2 after warnings, 1
// when it can't be read.
int runFileCheck(const OptionStore &store);

// The local site the command line describes: --users FILE or, where
// systemUsers holds, the system's users (--check judges names only by
// --users and reads include files only with --root: the machine it runs
// on may be no mail server); the mail system's local domains
// and --domain; --root. False (and error) when --users can't be read.
bool siteFromOptions(const OptionStore &store, bool systemUsers, LocalSite *site, QString *error);

#endif // WHORUN_H
