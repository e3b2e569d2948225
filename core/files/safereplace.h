#ifndef SAFEREPLACE_H
#define SAFEREPLACE_H

#include <QString>

class QSaveFile;

// Replacing a file that others may have prepared for us. Quillet often
// runs as root in directories other users can write, so a symbolic link in
// place of the file is followed only when it is owned by the running user
// or by root, and leads to a regular file, or to no file in a directory the
// user may write. Anything else but a regular file or no file at all (a
// device, a directory, a pipe) is never replaced.
//
//     QString target;
//     QString why = replaceTarget(path, target);   // before the write
//     QSaveFile file(target); file.open(...);
//     why = settleOpenedFile(file, target);       // right after the open
namespace SafeReplace {

// Checks path and sets target to the file a write replaces: path itself, or
// where its links lead. Answers why the write must not happen, or an empty
// string.
QString replaceTarget(const QString &path, QString &target);

// Run on a QSaveFile just opened on target. QSaveFile follows a link
// itself, so a link put in place of target after the check is caught here:
// the new file must be being written beside target, and target must still
// be no link. Gives the new file the owner and group of the file it
// replaces, as far as the user may. Answers why the write must stop, or an
// empty string.
QString settleOpenedFile(QSaveFile &file, const QString &target);

} // namespace SafeReplace

#endif // SAFEREPLACE_H
