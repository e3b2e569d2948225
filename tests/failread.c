/* Preloaded into the real program, makes reading one file fail part-way
 * as a dying disk or a lost network file system would: once
 * QUILLET_FAIL_READ_AFTER bytes of the file QUILLET_FAIL_READ_FILE have
 * been read, every further read of it fails with EIO. With
 * QUILLET_FAIL_READ_TRUNCATE set, the file is cut to that size instead, as
 * by another program writing it meanwhile, and reading goes on. With
 * QUILLET_FAIL_READ_ONCE set, only the first read that reaches past byte
 * QUILLET_FAIL_READ_AFTER of the file fails, and every other read gives
 * what it asks for: an error reported once, as a sector read again may
 * well give its data.
 * With QUILLET_SWAP_IN naming a file (a link, say), that file is renamed
 * over the file the program opens to read for a comparison, right before
 * that open (one that follows no link and waits for no writer): the race
 * another user wins who swaps a link in after the path was checked. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static ssize_t (*real_read)(int, void *, size_t);
static long long given;
static int failed_once;

static int is_failing_file(int fd)
{
    const char *path = getenv("QUILLET_FAIL_READ_FILE");
    struct stat wanted, opened;
    return path && stat(path, &wanted) == 0 && fstat(fd, &opened) == 0
        && wanted.st_dev == opened.st_dev && wanted.st_ino == opened.st_ino;
}

ssize_t read(int fd, void *buffer, size_t size)
{
    if (!real_read)
        real_read = (ssize_t(*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
    if (!is_failing_file(fd))
        return real_read(fd, buffer, size);

    const char *after = getenv("QUILLET_FAIL_READ_AFTER");
    const long long limit = after ? atoll(after) : 0;
    if (getenv("QUILLET_FAIL_READ_ONCE")) {
        const off_t at = lseek(fd, 0, SEEK_CUR);
        if (!failed_once && at >= 0 && (long long)at + (long long)size > limit) {
            failed_once = 1;
            errno = EIO;
            return -1;
        }
        return real_read(fd, buffer, size);
    }
    if (given >= limit && getenv("QUILLET_FAIL_READ_TRUNCATE")) {
        if (truncate(getenv("QUILLET_FAIL_READ_FILE"), limit) != 0)
            return -1;
        return real_read(fd, buffer, size);
    }
    if (given >= limit) {
        errno = EIO;
        return -1;
    }
    if ((long long)size > limit - given)
        size = (size_t)(limit - given);
    const ssize_t got = real_read(fd, buffer, size);
    if (got > 0)
        given += got;
    return got;
}

static int open_at(const char *name, int dirfd, const char *path, int flags, mode_t mode)
{
    static int swapped;
    int (*real)(int, const char *, int, ...) = (int (*)(int, const char *, int, ...))dlsym(RTLD_NEXT, name);
    const char *swap_in = getenv("QUILLET_SWAP_IN");
    if (swap_in && !swapped && (flags & O_NOFOLLOW) && (flags & O_NONBLOCK) && (flags & O_ACCMODE) == O_RDONLY) {
        swapped = 1;
        if (renameat(AT_FDCWD, swap_in, dirfd, path) != 0)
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
