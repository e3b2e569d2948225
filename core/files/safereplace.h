#ifndef SAFEREPLACE_H
#define SAFEREPLACE_H

#include <QCoreApplication>
#include <QFile>
#include <QScopedPointer>
#include <QString>

#include <functional>

#ifdef Q_OS_LINUX
#include "core/files/resolvedpath.h"
#else
#include <QSaveFile>
#endif

// Replaces a file whole or not at all, safe against other users who may
// write the folder. Quillet often runs as root in such folders:
// - the path is found by ResolvedPath (links of other users refused), and
//   everything after is done in the folder handle it found;
// - only a regular file, or a new name in a folder, is replaced: never a
//   device, a pipe or a folder;
// - the new file is written unnamed (or under a temporary name, removed on
//   any failure and on SIGINT, SIGTERM, SIGHUP), synced to the disk, then
//   renamed over the old one; an error from writing, syncing or closing
//   it leaves the old file as it was;
// - the old file's owner, group and mode are kept when it belongs to the
//   running user or root; a file of another user's is replaced by one of
//   the running user's, no longer writable by group and others.
//
//     SafeReplace out("/etc/aliases");
//     QString why = out.open();
//     out.file().write(...);
//     why = out.commit();           // the destructor drops what isn't committed
class SafeReplace
{
    Q_DECLARE_TR_FUNCTIONS(SafeReplace)

public:
    explicit SafeReplace(const QString &path);
    ~SafeReplace();
    SafeReplace(const SafeReplace &) = delete;
    SafeReplace &operator=(const SafeReplace &) = delete;

    // A file of another user is refused rather than replaced.
    void setForeignRefused(bool refused) { foreignRefused = refused; }
    // The new file gets at most these permission bits (0600: the owner's
    // alone), whatever the old file or the umask would give.
    void setModeLimit(uint mode) { modeLimit = mode; }

    // Whether the file may be replaced: why not, or an empty string. Writes
    // nothing.
    QString check();
    // Checks and starts the new file; why it can't be, or an empty string.
    // mode adds Text where line ends differ (Windows).
    QString open(QIODevice::OpenMode mode = QIODevice::WriteOnly);
    // What to write the new content to, after a successful open.
    QFileDevice &file();
    // Puts the new file in place of the old one: why that failed, or an
    // empty string. When it failed, replaced() tells whether the old file
    // is gone all the same (only a failed sync of the folder after the
    // rename leaves it so).
    QString commit();
    bool replaced() const { return wasReplaced; }

    // The file replaced, as messages name it (links followed).
    QString target() const;
    // A name to read the old file by (on Linux the very file found, held
    // open since the check, never what its name leads to by now); empty
    // when there is none, or when it can't be read: oldFileProblem() then
    // tells why.
    QString oldFile() const;
    QString oldFileProblem() const { return oldProblem; }
    // What the log should know besides success: the owner that was not
    // kept. Empty when nothing.
    const QString &note() const { return notice; }

private:
    QString path;
    bool foreignRefused = false;
    uint modeLimit = 07777;
    bool wasReplaced = false;
    QString notice;
    QString oldProblem;
#ifdef Q_OS_LINUX
    QString makeTemporary();
    QString linkTemporary();
    bool nameTemporary(const std::function<int(const char *name)> &make);
    void dropTemporary();
    QString setOwnerAndMode();

    ResolvedPath found;
    bool checked = false;
    QString refusal;
    int fd = -1;
    int oldFd = -1;        // the old file, to read it for comparisons
    bool unnamed = false;  // O_TMPFILE: no name until it is linked
    QByteArray temporaryName;
    int cleanupSlot = -1;
    QFile out;
#else
    QScopedPointer<QSaveFile> out;
#endif
};

#endif // SAFEREPLACE_H
