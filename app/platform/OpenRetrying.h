// openat as the platform layer uses it: an interrupted call (a signal the
// program catches, such as SIGTERM during a purge) is tried again rather
// than taken for a failure.
#pragma once

#include <cerrno>
#include <fcntl.h>

inline int OpenRetrying(int dirFd, const char *name, int flags)
{
    int fd;
    do {
        fd = ::openat(dirFd, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
