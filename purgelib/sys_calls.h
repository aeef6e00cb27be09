// The engine reaches the operating system only through the table `sys`, so
// that tests can watch every write and flush and make any of them fail,
// without a special build. The robust_* helpers on top retry EINTR, continue
// partial transfers and always open with O_CLOEXEC; the engine uses those,
// never the table entries directly.
#ifndef PURGELIB_SYS_CALLS_H
#define PURGELIB_SYS_CALLS_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>

namespace purgelib {

struct sys_table {
    int (*open)(const char *path, int flags, mode_t mode);
    int (*openat)(int folder_fd, const char *name, int flags, mode_t mode);
    int (*fstat)(int fd, struct stat *st);
    int (*fstatat)(int folder_fd, const char *name, struct stat *st, int flags);
    int (*fcntl)(int fd, int cmd, int arg);
    ssize_t (*pwrite)(int fd, const void *data, size_t size, off_t offset);
    ssize_t (*read)(int fd, void *data, size_t size);
    ssize_t (*pread)(int fd, void *data, size_t size, off_t offset);
    // posix_fadvise: returns the error number itself, not -1 with errno.
    int (*fadvise)(int fd, off_t offset, off_t length, int advice);
    int (*fdatasync)(int fd);
    int (*close)(int fd);
    int (*unlink)(const char *path);
    int (*unlinkat)(int folder_fd, const char *name, int flags);
    time_t (*time)(time_t *out);
};

// The real system calls; `sys` starts as a copy of these.
extern const sys_table real_sys;
extern sys_table sys;

int robust_open(const char *path, int flags, mode_t mode = 0);
int robust_openat(int folder_fd, const char *name, int flags, mode_t mode = 0);
// Writes all of `size` bytes at `offset`; false with errno set on failure.
bool robust_pwrite_all(int fd, const unsigned char *data, size_t size, int64_t offset);
// Reads until `size` bytes or the end of the file; -1 with errno on failure.
ssize_t robust_read_full(int fd, unsigned char *data, size_t size);
// One pread, retried on EINTR; -1 with errno on failure.
ssize_t robust_pread(int fd, unsigned char *data, size_t size, int64_t offset);
int robust_fdatasync(int fd);
// Linux releases the descriptor even when close reports an error, so a
// retry could close a descriptor that another open has reused meanwhile.
void close_fd(int fd);

}  // namespace purgelib

#endif
