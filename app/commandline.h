#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include "core/aliases/removalguard.h"
#include "core/textencoding.h"

#include <QCoreApplication>
#include <QString>

class MailSystem;
class OptionStore;

// The texts of the command line, translated in the context "main":
// CommandLine::tr("...") is what lupdate finds.
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(main)
};

// The one-line synopsis, for usage errors.
QString usageLine();

// What the program answers without doing anything else ("--help",
// "--version"); empty when the options ask for no such answer.
QString earlyAnswer(const OptionStore &store);

// Why the command line can't be run: an option the program does not know,
// a plain argument that belongs to no option, or an option without the
// value it needs. Empty when the command line is sound.
QString usageError(const OptionStore &store, int argc, char **argv);

// The table that "-r" names: its file name, "-" for standard input, or an
// empty string when there is no "-r".
QString tableArgument(const OptionStore &store);

// The aliases file to write or compare with: the value of "-o" or
// "--output", else "aliases" in the current directory.
QString outputArgument(const OptionStore &store);

// How the table is read: the encoding "--encoding" names (none for
// the locale's) and the separator "--separator" names (a comma without one).
// The command line must have passed usageError.
TextEncoding encodingArgument(const OptionStore &store);
QChar separatorArgument(const OptionStore &store);
// The sheet "--sheet" names, or empty for a workbook's first.
QString sheetArgument(const OptionStore &store);

// How many aliases a write may remove and change: what "--max-removed"
// and "--max-changed" say, or the defaults. The command line must have passed usageError.
RemovalGuard removalGuardArgument(const OptionStore &store);

// The mail system "--mail-system" names, or the one this machine runs.
// The command line must have passed usageError.
const MailSystem &mailSystemArgument(const OptionStore &store);

// The table that "--import" writes: the value of "-o" or "--output", or
// empty for standard output.
QString importOutputArgument(const OptionStore &store);

#endif // COMMANDLINE_H
