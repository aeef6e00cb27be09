// Default system-call table and the retrying helpers over it.
#include "sys_calls.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace purgelib {

namespace {

// `::open`, `::openat` and `::fcntl` are variadic, so their addresses do not fit the table's
// fixed-argument pointers. These wrappers supply the fixed signatures.
int real_open(const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int real_openat(int folder_fd, const char *name, int flags, mode_t mode)
{
    return ::openat(folder_fd, name, flags, mode);
}
int real_fcntl(int fd, int cmd, int arg) { return ::fcntl(fd, cmd, arg); }

}  // namespace

const sys_table real_sys = {
    .open = real_open,
    .openat = real_openat,
    .fstat = ::fstat,
    .fstatat = ::fstatat,
    .fcntl = real_fcntl,
    .pwrite = ::pwrite,
    .read = ::read,
    .pread = ::pread,
    .fadvise = ::posix_fadvise,
    .fdatasync = ::fdatasync,
    .close = ::close,
    .unlink = ::unlink,
    .unlinkat = ::unlinkat,
    .time = ::time,
};

// A plain mutable global with no lock: swap entries only while no other thread is inside a helper.
sys_table sys = real_sys;

int robust_open(const char *path, int flags, mode_t mode)
{
    int fd;
    do {
        fd = sys.open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int robust_openat(int folder_fd, const char *name, int flags, mode_t mode)
{
    int fd;
    do {
        fd = sys.openat(folder_fd, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool robust_pwrite_all(int fd, const unsigned char *data, size_t size, int64_t offset)
{
    while (size > 0) {
        // A short write moves the window forward. With 4096 bytes for offset 8192, a write of 1000
        // leaves 3096 for offset 9192.
        ssize_t n = sys.pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            // An interrupted call moved nothing, so the same remainder is issued again.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            // No progress and no error: give up rather than spin forever.
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

ssize_t robust_read_full(int fd, unsigned char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = sys.read(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes read before the error are in `data`, but their number is lost to the caller.
            return -1;
        }
        // End of file is not an error: the caller gets a short count, such as 100 of 4096, and
        // must compare it with `size`.
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ssize_t robust_pread(int fd, unsigned char *data, size_t size, int64_t offset)
{
    ssize_t n;
    do {
        // Unlike robust_read_full this does not continue a short read; the caller has to handle a
        // count below `size`.
        n = sys.pread(fd, data, size, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    return n;
}

int robust_fdatasync(int fd)
{
    int rc;
    do {
        rc = sys.fdatasync(fd);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

void close_fd(int fd)
{
    // Negative values are ignored, so the result of a failed open can be passed in unchecked.
    if (fd >= 0)
        sys.close(fd);
}

}  // namespace purgelib
