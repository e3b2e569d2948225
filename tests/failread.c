/* Preloaded into the real program, makes reading one file fail part-way
 * as a dying disk or a lost network file system would: once
 * QUILLET_FAIL_READ_AFTER bytes of the file QUILLET_FAIL_READ_FILE have
 * been read, every further read of it fails with EIO. With
 * QUILLET_FAIL_READ_TRUNCATE set, the file is cut to that size instead, as
 * by another program writing it meanwhile, and reading goes on. With
 * QUILLET_FAIL_READ_ONCE set, only the first read that reaches past byte
 * QUILLET_FAIL_READ_AFTER of the file fails, and every other read gives
 * what it asks for: an error reported once, as a sector read again may
 * well give its data. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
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
