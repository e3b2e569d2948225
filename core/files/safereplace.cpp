#include "core/files/safereplace.h"

#include <QFileInfo>

#ifdef Q_OS_LINUX
#include "core/files/signalcleanup.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

SafeReplace::SafeReplace(const QString &path)
    : path(path)
{
}

#ifdef Q_OS_LINUX

namespace {

QString systemError(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString octal(mode_t mode)
{
    return QString::number(mode & 07777, 8).rightJustified(4, QLatin1Char('0'));
}

// The umask, without changing it (which would race with other threads).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    return 022; // the usual one, on kernels that don't tell
}

// Temporary files are named after the file they replace, so whoever finds
// one left by a crash knows what it is.
QByteArray temporaryNameFor(const QByteArray &name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray temporary = name.size() <= 200 ? name + ".quillet-" : QByteArray("quillet-");
    for (int i = 0; i < 6; ++i)
        temporary += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return temporary;
}

} // namespace

SafeReplace::~SafeReplace()
{
    dropTemporary();
    if (oldFd >= 0)
        ::close(oldFd);
}

QString SafeReplace::check()
{
    if (checked)
        return refusal;
    checked = true;
    refusal = found.resolve(path);
    if (!refusal.isEmpty() || !found.exists())
        return refusal;
    const struct stat &old = found.existing();
    if (foreignRefused && old.st_uid != ::geteuid() && old.st_uid != 0) {
        refusal = tr("it belongs to another user (uid %1); give a file of your own").arg(old.st_uid);
        return refusal;
    }
    // Held open, so that a comparison reads this file and nothing a link
    // or a pipe put in its place later leads to. The file is read again
    // only through this descriptor; without it there is no comparison.
    oldFd = ::openat(found.folder(), found.name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (oldFd < 0) {
        oldProblem = errno == ELOOP ? tr("it was replaced while it was checked") : systemError();
        return refusal;
    }
    struct stat opened;
    if (::fstat(oldFd, &opened) != 0 || opened.st_dev != old.st_dev || opened.st_ino != old.st_ino) {
        oldProblem = tr("it was replaced while it was checked");
    } else if (::stat(QFile::encodeName(oldFile()).constData(), &opened) != 0 || opened.st_dev != old.st_dev
               || opened.st_ino != old.st_ino) {
        // Each reading needs a place of its own in the file: it opens the
        // descriptor again through /proc, which must be there.
        oldProblem = tr("it can't be read again through /proc/self/fd");
    }
    if (!oldProblem.isEmpty()) {
        ::close(oldFd);
        oldFd = -1;
    }
    return refusal;
}

QString SafeReplace::target() const
{
    return checked ? found.shown() : path;
}

QString SafeReplace::oldFile() const
{
    return oldFd >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(oldFd) : QString();
}

QString SafeReplace::open(QIODevice::OpenMode mode)
{
    QString why = check();
    if (why.isEmpty())
        why = makeTemporary();
    if (why.isEmpty())
        why = setOwnerAndMode();
    if (why.isEmpty() && !out.open(fd, mode, QFileDevice::DontCloseHandle))
        why = tr("can't write the new file (%1)").arg(out.errorString());
    if (!why.isEmpty())
        dropTemporary();
    return why;
}

QFileDevice &SafeReplace::file()
{
    return out;
}

bool SafeReplace::nameTemporary(const std::function<int(const char *)> &make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryNameFor(found.name());
        if (make(name.constData()) == 0) {
            temporaryName = name;
            cleanupSlot = SignalCleanup::add(found.folder(), name.constData());
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

QString SafeReplace::makeTemporary()
{
    // Unnamed until complete: nothing is left behind, whatever ends the process.
    fd = ::openat(found.folder(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        unnamed = true;
        return QString();
    }
    // File systems without unnamed files (NFS and others): a name of its own.
    const bool made = nameTemporary([this](const char *name) {
        fd = ::openat(found.folder(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return fd >= 0 ? 0 : -1;
    });
    return made ? QString() : tr("can't make a file in its folder (%1)").arg(systemError());
}

QString SafeReplace::setOwnerAndMode()
{
    const uid_t user = ::geteuid();
    mode_t mode = 0666 & ~currentUmask();
    bool foreign = false;
    if (found.exists()) {
        const struct stat &old = found.existing();
        mode = old.st_mode & 0777;
        foreign = old.st_uid != user && old.st_uid != 0;
        // Root keeps the owner and group; another user keeps at least the
        // group where they belong to it.
        if (!foreign && (old.st_uid != user || old.st_gid != ::getegid())
            && ::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
            // Not allowed: the new file is the user's, as any file they make.
        }
        // Whoever could change the old file must not change what is
        // written in its place before the mail system reads it.
        if (foreign)
            mode &= ~mode_t(S_IWGRP | S_IWOTH);
    }
    mode &= modeLimit;
    if (::fchmod(fd, mode) != 0)
        return tr("can't set the mode of the new file (%1)").arg(systemError());
    if (foreign) {
        notice = tr("%1 belonged to another user (uid %2); the new file is yours, with mode %3")
                         .arg(found.shown())
                         .arg(found.existing().st_uid)
                         .arg(octal(mode));
    }
    return QString();
}

QString SafeReplace::linkTemporary()
{
    const QByteArray opened = "/proc/self/fd/" + QByteArray::number(fd);
    const bool linked = nameTemporary([this, &opened](const char *name) {
        if (::linkat(AT_FDCWD, opened.constData(), found.folder(), name, AT_SYMLINK_FOLLOW) == 0)
            return 0;
        // Without /proc; needs a privilege most users lack.
        return errno == ENOENT ? ::linkat(fd, "", found.folder(), name, AT_EMPTY_PATH) : -1;
    });
    return linked ? QString() : tr("can't give the new file a name in its folder (%1)").arg(systemError());
}

void SafeReplace::dropTemporary()
{
    out.close();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!temporaryName.isEmpty())
        ::unlinkat(found.folder(), temporaryName.constData(), 0);
    temporaryName.clear();
    SignalCleanup::remove(cleanupSlot);
    cleanupSlot = -1;
}

QString SafeReplace::commit()
{
    if (fd < 0)
        return tr("the new file was not opened");
    QString why;
    if (!out.flush())
        why = tr("a write failed or was cut short (%1)").arg(out.errorString());
    out.close();
    if (why.isEmpty() && ::fdatasync(fd) != 0)
        why = tr("syncing it to the disk failed (%1)").arg(systemError());
    if (why.isEmpty() && unnamed)
        why = linkTemporary();
    if (why.isEmpty()) {
        // A network file system may tell of a failed write only here.
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0)
            why = tr("closing it failed (%1)").arg(systemError());
    }
    // Opened to sync the folder; a folder the user may write but not read
    // can't be, and is left to the system.
    const int folder = why.isEmpty() ? ::openat(found.folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (folder >= 0 && ::fsync(folder) != 0)
        why = tr("syncing its folder to the disk failed (%1)").arg(systemError());
    if (why.isEmpty() && ::renameat(found.folder(), temporaryName.constData(), found.folder(), found.name()) != 0)
        why = tr("can't put the new file in its place (%1)").arg(systemError());
    if (!why.isEmpty()) {
        if (folder >= 0)
            ::close(folder);
        dropTemporary();
        return why;
    }
    temporaryName.clear();
    SignalCleanup::remove(cleanupSlot);
    cleanupSlot = -1;
    wasReplaced = true;
    if (folder >= 0 && ::fsync(folder) != 0)
        why = tr("syncing its folder to the disk failed once the new file was in place (%1); after a crash the "
                 "old file may be back")
                      .arg(systemError());
    if (folder >= 0)
        ::close(folder);
    return why;
}

#else

SafeReplace::~SafeReplace() = default;

QString SafeReplace::check()
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return tr("it is not a regular file");
    return QString();
}

QString SafeReplace::target() const
{
    return path;
}

QString SafeReplace::oldFile() const
{
    return QFileInfo::exists(path) ? path : QString();
}

QString SafeReplace::open(QIODevice::OpenMode mode)
{
    const QString why = check();
    if (!why.isEmpty())
        return why;
    out.reset(new QSaveFile(path));
    if (!out->open(mode))
        return tr("can't open it to write (%1)").arg(out->errorString());
    return QString();
}

QFileDevice &SafeReplace::file()
{
    return *out;
}

QString SafeReplace::commit()
{
    if (!out || !out->commit())
        return out ? out->errorString() : tr("the new file was not opened");
    wasReplaced = true;
    return QString();
}

#endif
