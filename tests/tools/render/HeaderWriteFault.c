// Preloaded into velto-render (LD_PRELOAD) to stand in for a disk that fails under the last write
// of a render: once a file holds more than 64 kB, a write at its very start (the header rewrite)
// fails with ENOSPC when VELTO_HEADER_FAULT is "enospc", or is dropped while reporting success
// (as a failing disk or network share may) when it is "lost".
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

ssize_t write (int fd, const void* data, size_t size)
{
    static ssize_t (*realWrite) (int, const void*, size_t) = NULL;
    if (realWrite == NULL)
        realWrite = (ssize_t (*) (int, const void*, size_t))dlsym (RTLD_NEXT, "write");

    const char* fault = getenv ("VELTO_HEADER_FAULT");
    struct stat info;
    if (fault != NULL && lseek (fd, 0, SEEK_CUR) == 0 && fstat (fd, &info) == 0 && S_ISREG (info.st_mode) &&
        info.st_size > 65536)
    {
        if (strcmp (fault, "lost") == 0)
            return (ssize_t)size;
        errno = ENOSPC;
        return -1;
    }
    return realWrite (fd, data, size);
}
