#ifndef PRINTABLE_H
#define PRINTABLE_H

#include <QString>

// The text with every control, format and line or paragraph separator
// character written as an escape, so that it shows on one line and can't
// start a line of its own in a file or a log:
//     printable("t\nroot:\t|cmd") gives "t\\nroot:\\t|cmd".
// \t, \n and \r keep their names; others become \xHH or \uHHHH. A
// backslash stays as it is (Windows paths read as they are).
QString printable(const QString &text);

#endif // PRINTABLE_H
