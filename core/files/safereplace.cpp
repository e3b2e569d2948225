#include "core/files/safereplace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SafeReplace", text);
}

#ifdef Q_OS_UNIX

// As many links as the kernel follows in one path.
constexpr int maxLinks = 40;

bool lstatPath(const QString &path, struct stat &info)
{
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool statPath(const QString &path, struct stat &info)
{
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool mayFollow(const struct stat &link)
{
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

bool mayCreateIn(const QString &directory)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(directory).constData(), W_OK, AT_EACCESS) == 0;
}

// The directory that the open file descriptor fd lies in, as the kernel
// names it; empty where that can't be told.
QString directoryOf(int fd)
{
    const QString opened = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
    return opened.isEmpty() ? QString() : QFileInfo(opened).path();
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

#endif

} // namespace

namespace SafeReplace {

#ifdef Q_OS_UNIX

QString replaceTarget(const QString &path, QString &target)
{
    target = path;
    for (int links = 0; links <= maxLinks; ++links) {
        struct stat info;
        if (!lstatPath(target, info)) {
            if (errno != ENOENT)
                return tr("can't look at %1 (%2)").arg(target, systemError());
            // No file yet: a plain path is made as any write makes it.
            if (links > 0 && !mayCreateIn(QFileInfo(target).absolutePath()))
                return tr("it is a symbolic link to %1, a missing file in a directory you may not write")
                        .arg(target);
            return QString();
        }
        if (S_ISREG(info.st_mode))
            return QString();
        if (!S_ISLNK(info.st_mode)) {
            if (links == 0)
                return tr("it is not a regular file");
            return tr("it is a symbolic link to %1, which is not a regular file").arg(target);
        }
        if (!mayFollow(info) && links == 0) {
            return tr("it is a symbolic link owned by another user (uid %1); only links owned by you "
                      "or root are followed")
                    .arg(info.st_uid);
        }
        if (!mayFollow(info)) {
            return tr("it leads to %1, a symbolic link owned by another user (uid %2); only links owned "
                      "by you or root are followed")
                    .arg(target).arg(info.st_uid);
        }
        target = QFileInfo(target).symLinkTarget();
    }
    return tr("it is a chain of more than %1 symbolic links").arg(maxLinks);
}

QString settleOpenedFile(QSaveFile &file, const QString &target)
{
    struct stat info;
    const bool exists = lstatPath(target, info);
    if (exists && S_ISLNK(info.st_mode))
        return tr("%1 was replaced by a symbolic link while it was being written").arg(target);

    const QString written = directoryOf(file.handle());
    struct stat writtenDir;
    struct stat targetDir;
    if (!written.isEmpty() && statPath(written, writtenDir)
        && statPath(QFileInfo(target).absolutePath(), targetDir) && !sameFile(writtenDir, targetDir)) {
        return tr("%1 was replaced by a symbolic link while it was being written").arg(target);
    }

    // Root replacing another user's file keeps it theirs; others keep at
    // least the group where they belong to it.
    if (exists && (info.st_uid != ::geteuid() || info.st_gid != ::getegid())
        && ::fchown(file.handle(), info.st_uid, info.st_gid) != 0
        && ::fchown(file.handle(), uid_t(-1), info.st_gid) != 0) {
        // Not allowed: the new file is the user's, as any file they make.
    }
    return QString();
}

#else

QString replaceTarget(const QString &path, QString &target)
{
    target = path;
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return tr("it is not a regular file");
    return QString();
}

QString settleOpenedFile(QSaveFile &, const QString &)
{
    return QString();
}

#endif

} // namespace SafeReplace
