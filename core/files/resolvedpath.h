#ifndef RESOLVEDPATH_H
#define RESOLVEDPATH_H

#include <QByteArray>
#include <QString>

#ifdef Q_OS_LINUX
#include <sys/stat.h>

// A file to be replaced, found without handing the way to anyone else.
// Quillet often runs as root in folders that other users may write, so
// every part of the path is opened on its own, never following a link
// that belongs to another user than the running one or root, or that
// stands in a folder another user may write: such a link, anywhere in the
// path, is refused. What is found is held
// open, the folder as a handle and the file by name in it, so a link put
// in place of any part afterwards changes nothing.
//
//     ResolvedPath file;
//     QString why = file.resolve("/etc/aliases");
//     openat(file.folder(), file.name(), ...)
class ResolvedPath
{
public:
    ResolvedPath() = default;
    ~ResolvedPath();
    ResolvedPath(const ResolvedPath &) = delete;
    ResolvedPath &operator=(const ResolvedPath &) = delete;

    // Finds the file path names: why it can't be replaced, or an empty
    // string. Only a regular file, or no file in a folder, may be.
    QString resolve(const QString &path);

    // The folder, opened without following a link of its own (O_PATH).
    int folder() const { return folderFd; }
    // The file's name in it.
    const char *name() const { return fileName.constData(); }
    // Where the file is, for messages (links followed).
    const QString &shown() const { return shownPath; }
    // Whether a file is there now, and what it was when resolved.
    bool exists() const { return found; }
    const struct stat &existing() const { return info; }

private:
    QString refuse(const QString &why);
    void setFolder(int fd);

    int folderFd = -1;
    QByteArray fileName;
    QString shownPath;
    bool found = false;
    struct stat info {};
};

#endif // Q_OS_LINUX

#endif // RESOLVEDPATH_H
