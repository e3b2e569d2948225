#ifndef SAFEAPPEND_H
#define SAFEAPPEND_H

#include <QString>

class QFile;

// Opens path to append text to it, as a log file is: only to a regular
// file, or a new one, found as SafeReplace finds the file it replaces (no
// link of another user's followed, anywhere in the path). Answers why it
// can't be, or an empty string with file open.
QString openToAppend(QFile &file, const QString &path);

#endif // SAFEAPPEND_H
