/* Preloaded into the real program, makes writing a file fail where a full
 * network file system or a dying disk would, or stops the program in the
 * middle of a write. QUILLET_FAIL_WRITE holds any of:
 *   fdatasync  fdatasync fails with EIO;
 *   datasync-once  the first fdatasync fails with EIO, later ones pass (the
 *              kernel tells a write-back error to one sync only);
 *   close      closing a regular file open for writing fails with EIO
 *              (the file is closed all the same, as on NFS);
 *   fsync      fsync of a folder fails with EIO;
 *   syncrenamed  fsync of a folder fails with EIO once a file was renamed
 *              (the sync that makes the rename last);
 *   tmpfile    the file system has no unnamed temporary files (O_TMPFILE);
 *   wait       fdatasync makes the file QUILLET_WAIT_MARKER and waits for
 *              a signal forever. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int failing(const char *what)
{
    const char *list = getenv("QUILLET_FAIL_WRITE");
    return list && strstr(list, what) != NULL;
}

int fdatasync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    if (failing("wait")) {
        const char *marker = getenv("QUILLET_WAIT_MARKER");
        if (marker)
            close(open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        for (;;)
            pause();
    }
    if (failing("datasync-once")) {
        static int failed;
        if (!failed) {
            failed = 1;
            errno = EIO;
            return -1;
        }
    }
    if (failing("fdatasync")) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

static int renamed;

int renameat(int olddirfd, const char *oldpath, int newdirfd, const char *newpath)
{
    static int (*real)(int, const char *, int, const char *);
    int result;
    if (!real)
        real = (int (*)(int, const char *, int, const char *))dlsym(RTLD_NEXT, "renameat");
    result = real(olddirfd, oldpath, newdirfd, newpath);
    if (result == 0)
        renamed = 1;
    return result;
}

int fsync(int fd)
{
    static int (*real)(int);
    struct stat info;
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    if ((failing("fsync") || (failing("syncrenamed") && renamed)) && fstat(fd, &info) == 0
        && S_ISDIR(info.st_mode)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

int close(int fd)
{
    static int (*real)(int);
    struct stat info;
    int writing;
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "close");
    writing = failing("close") && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
            && (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
    if (real(fd) != 0)
        return -1;
    if (writing) {
        errno = EIO;
        return -1;
    }
    return 0;
}

static int open_at(const char *name, int dirfd, const char *path, int flags, mode_t mode)
{
    int (*real)(int, const char *, int, ...) = (int (*)(int, const char *, int, ...))dlsym(RTLD_NEXT, name);
    if ((flags & O_TMPFILE) == O_TMPFILE && failing("tmpfile")) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real(dirfd, path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    mode_t mode;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
    return open_at("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    mode_t mode;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
    return open_at("openat64", dirfd, path, flags, mode);
}
