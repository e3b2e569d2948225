/*
 * On Linux, opens a file for appending in two steps: ResolvedPath finds its folder and name, then
 * the file is opened by that name in the folder still held, made if it is missing. The QFile gets
 * the finished descriptor and closes it from then on. Elsewhere QFile opens the path itself.
 */
#include "core/files/safeappend.h"

#include <QCoreApplication>
#include <QFile>

#ifdef Q_OS_LINUX
#include "core/files/resolvedpath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString openToAppend(QFile &file, const QString &path)
{
    ResolvedPath found;
    const QString why = found.resolve(path);
    if (!why.isEmpty())
        return why;
    // No link followed here: one put in place since is refused (ELOOP), and
    // a pipe fails at once instead of waiting for a reader.
    const int fd = ::openat(found.folder(), found.name(),
                            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        // The text is made before close, which may change errno.
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return error;
    }
    // Checked on the descriptor itself, since the file that resolve saw may have been replaced
    // before openat.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return QCoreApplication::translate("SafeReplace", "it is not a regular file");
    }
    if (!file.open(fd, QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return QString();
}

#else

QString openToAppend(QFile &file, const QString &path)
{
    if (path.isEmpty())
        return QCoreApplication::translate("SafeReplace", "no file name is given");
    file.setFileName(path);
    return file.open(QIODevice::Append | QIODevice::Text) ? QString() : file.errorString();
}

#endif
