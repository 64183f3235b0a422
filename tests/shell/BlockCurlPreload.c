// Loaded with LD_PRELOAD: every dlopen of libcurl fails, as on a machine without libcurl.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

void* dlopen (const char* file, int mode)
{
    static void* (*next) (const char*, int) = NULL;

    if (file != NULL && strstr (file, "libcurl") != NULL)
        return NULL;

    if (next == NULL)
        next = (void* (*) (const char*, int)) dlsym (RTLD_NEXT, "dlopen");

    return next (file, mode);
}
