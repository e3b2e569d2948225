#ifndef COMPLETIONLIST_H
#define COMPLETIONLIST_H

#include <QByteArray>

class OptionStore;

// What the shell completion asks the program, one name a line:
// "--list-sheets FILE" the sheets of a workbook (none for another file),
// "--list-encodings" the encodings "--encoding" takes.
QByteArray completionList(const OptionStore &store);

#endif // COMPLETIONLIST_H
