/*
 * Walks a path part by part from the root or the current folder, holding a handle on the folder
 * reached so far and opening the next part relative to it. A folder becomes the new handle, a link
 * that may be followed has its target's parts put in front of those still to come, and the last
 * part must be a regular file or missing. The path text built alongside serves messages only; the
 * handle decides where the walk is. A refusal closes the handle, while success leaves it open
 * until the next resolve or the destructor.
 */
#include "core/files/resolvedpath.h"

#ifdef Q_OS_LINUX

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ResolvedPath", text);
}

// As many links as the kernel follows in one path.
constexpr int maxLinks = 40;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool mayFollow(const struct stat &link)
{
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

// Whether no one but the running user and root may add a name to the
// folder. Where another user may, a link of root's there proves nothing:
// a hard link to any link of root's (where the kernel allows them, as
// with fs.protected_hardlinks=0) is root's too.
bool onlyOursToWrite(int folder)
{
    struct stat st;
    // A folder that can't be examined counts as one others may write. The sticky bit makes no
    // difference: a root-owned /tmp with mode 1777 has both write bits set, so links in it are
    // refused.
    return ::fstat(folder, &st) == 0 && (st.st_uid == ::geteuid() || st.st_uid == 0)
            && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The parts of a path; one that names a folder ("x/", "x/.") ends in ".".
std::deque<QByteArray> partsOf(const QByteArray &path)
{
    std::deque<QByteArray> parts;
    for (const QByteArray &part : path.split('/')) {
        if (!part.isEmpty())
            parts.push_back(part);
    }
    // "/a//b/" gives a, b and "."; without the added "." the path would look as if it named a file
    // b.
    if (path.endsWith('/'))
        parts.push_back(".");
    return parts;
}

QString joined(const QString &folder, const QByteArray &part)
{
    const QString name = QFile::decodeName(part);
    if (folder.isEmpty())
        return name;
    return QDir::cleanPath(folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name);
}

QByteArray linkTarget(int link)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    // The empty name makes readlinkat act on the handle itself. A failed read gives an empty
    // target, which resolve refuses.
    const ssize_t size = ::readlinkat(link, "", target.data(), size_t(target.size()));
    target.resize(size < 0 ? 0 : int(size));
    return target;
}

} // namespace

ResolvedPath::~ResolvedPath()
{
    setFolder(-1);
}

void ResolvedPath::setFolder(int fd)
{
    // folderFd owns its descriptor, so the old folder is closed here; whatever is opened relative
    // to it must be open before this call.
    if (folderFd >= 0)
        ::close(folderFd);
    folderFd = fd;
}

QString ResolvedPath::refuse(const QString &why)
{
    setFolder(-1);
    return why;
}

QString ResolvedPath::resolve(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    shownPath = path;
    found = false;
    if (bytes.isEmpty())
        return refuse(tr("no file name is given"));
    std::deque<QByteArray> parts = partsOf(bytes);
    const bool absolute = bytes.startsWith('/');
    QString at = absolute ? QStringLiteral("/") : QString();
    setFolder(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folderFd < 0)
        return refuse(tr("can't open its folder (%1)").arg(systemError(errno)));

    int links = 0;
    while (!parts.empty()) {
        const QByteArray part = parts.front();
        parts.pop_front();
        const bool last = parts.empty();
        if (part == "." && !last)
            continue;
        const QString here = joined(at, part);
        const QString notRegular = links == 0
                ? tr("it is not a regular file")
                : tr("it is a symbolic link to %1, which is not a regular file").arg(here);
        if (last && (part == "." || part == ".."))
            return refuse(notRegular);

        // With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so fstat below describes
        // the link and not what it points to.
        const int fd = ::openat(folderFd, part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        // Only the last part may be missing; a missing folder on the way falls through to the
        // error below.
        if (fd < 0 && errno == ENOENT && last) {
            // No file yet: it is made where the path says, as any write makes it.
            if (links > 0 && ::faccessat(folderFd, ".", W_OK, AT_EACCESS) != 0)
                return refuse(tr("it is a symbolic link to %1, a missing file in a directory you may not write")
                                      .arg(here));
            fileName = part;
            shownPath = here;
            return QString();
        }
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            return refuse(tr("can't look at %1 (%2)").arg(here, systemError(error)));
        }

        if (S_ISLNK(st.st_mode)) {
            // The link's owner and its text are read from the one link opened.
            const QByteArray target = mayFollow(st) ? linkTarget(fd) : QByteArray();
            ::close(fd);
            if (!mayFollow(st)) {
                const QString owner = QString::number(st.st_uid);
                if (links == 0 && last)
                    return refuse(tr("it is a symbolic link owned by another user (uid %1); only links owned by "
                                     "you or root are followed")
                                          .arg(owner));
                if (links == 0)
                    return refuse(tr("its folder %1 is a symbolic link owned by another user (uid %2); only "
                                     "links owned by you or root are followed")
                                          .arg(here, owner));
                return refuse(tr("it leads to %1, a symbolic link owned by another user (uid %2); only links "
                                 "owned by you or root are followed")
                                      .arg(here, owner));
            }
            // folderFd is still the folder the link stands in, since it moves on only for a real
            // folder or an absolute target.
            if (!onlyOursToWrite(folderFd))
                return refuse(tr("%1 is a symbolic link in a folder that another user may write; links there are "
                                 "not followed, whoever owns them")
                                      .arg(here));
            // Links are counted over the whole path, so two that point at each other stop here as
            // well: the 40th is followed, the 41st refused.
            if (++links > maxLinks)
                return refuse(tr("it is a chain of more than %1 symbolic links").arg(maxLinks));
            if (target.isEmpty())
                return refuse(tr("can't read the symbolic link %1 (%2)").arg(here, systemError(errno)));
            if (target.startsWith('/')) {
                setFolder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (folderFd < 0)
                    return refuse(tr("can't open its folder (%1)").arg(systemError(errno)));
                at = QStringLiteral("/");
            }
            const std::deque<QByteArray> more = partsOf(target);
            // For "/etc/mail/aliases" with mail a link to "/srv/m", only aliases is left at this
            // point; the list becomes srv, m, aliases and is walked from "/", each part checked
            // like the rest. A relative target goes on from the folder that holds the link.
            parts.insert(parts.begin(), more.begin(), more.end());
            continue;
        }

        if (last) {
            ::close(fd);
            if (!S_ISREG(st.st_mode))
                return refuse(notRegular);
            // folderFd stays on the folder that holds the file. The file's own handle is closed by
            // now, so opening name() looks the name up again.
            fileName = part;
            shownPath = here;
            found = true;
            info = st;
            return QString();
        }
        if (!S_ISDIR(st.st_mode)) {
            ::close(fd);
            return refuse(tr("can't look at %1 (%2)").arg(here, systemError(ENOTDIR)));
        }
        // setFolder takes fd over, so it is not closed here as it is on the other ways out.
        setFolder(fd);
        at = here;
    }
    return refuse(tr("no file name is given"));
}

#endif // Q_OS_LINUX
