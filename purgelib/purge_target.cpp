#include "purge_target.h"

#include "purgelib.h"
#include "sys_calls.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace purgelib {

namespace {

target_open failure_of(int error)
{
    return error == ENOENT || error == ENOTDIR ? target_open::missing : target_open::refused;
}

// O_PATH: the folder is only a base for the calls below, so it opens in a
// folder the caller may search and change but not list, as a plain unlink
// by path would.
int open_folder_of(const char *path, const char **name)
{
    const char *slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        *name = path;
        return robust_open(".", O_PATH | O_DIRECTORY);
    }
    *name = slash + 1;
    size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    char folder[PATH_MAX];
    if (length >= sizeof folder) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return robust_open(folder, O_PATH | O_DIRECTORY);
}

bool same_file(const struct stat &a, dev_t device, ino_t inode)
{
    return a.st_dev == device && a.st_ino == inode;
}

// Looking first keeps the engine from even opening a device or a FIFO
// (opening some devices acts on them); checking the opened descriptor
// again covers a name that changes in between. errno is 0 after a refusal
// by these rules, the system's error otherwise.
int open_regular_in(int folder_fd, const char *name, target_use use, struct stat *st)
{
    struct stat seen;
    if (sys.fstatat(folder_fd, name, &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!S_ISREG(seen.st_mode)) {
        errno = 0;
        return -1;
    }
    // O_WRONLY: a pass only writes, so a file its owner may write but not
    // read is purged too (when the pass is to be read back, O_RDWR first,
    // and the read-back fails for such a file). O_NOFOLLOW refuses a link put in its place;
    // O_NONBLOCK keeps a FIFO put there from hanging the open.
    bool writing = use != target_use::delete_only;
    int access = use == target_use::overwrite_and_read ? O_RDWR : O_WRONLY;
    int flags = writing ? access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY : O_PATH | O_NOFOLLOW;
    int fd = robust_openat(folder_fd, name, flags);
    if (fd < 0 && errno == EACCES && access == O_RDWR)
        fd = robust_openat(folder_fd, name, (flags & ~O_ACCMODE) | O_WRONLY);
    if (fd < 0)
        return -1;
    if (sys.fstat(fd, st) != 0) {
        int error = errno;
        close_fd(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st->st_mode) || !same_file(*st, seen.st_dev, seen.st_ino)) {
        close_fd(fd);
        errno = 0;
        return -1;
    }
    if (!writing)
        return fd;
    // Non-blocking writes make no sense for a file we mean to finish; some
    // network file systems honour the flag on regular files.
    int status = sys.fcntl(fd, F_GETFL, 0);
    if (status < 0 || sys.fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
        int error = errno;
        close_fd(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int32_t deletion_failure(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QN_PURGE_DELETE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EROFS:
        return QN_PURGE_DELETE_DENIED;
    default:
        return QN_PURGE_DELETE_FAILED;
    }
}

}  // namespace

target_open open_target(const char *path, target_use use, purge_target *target, int *error)
{
    int ignored;
    if (error == nullptr)
        error = &ignored;
    *error = 0;
    const char *name = nullptr;
    int folder_fd = open_folder_of(path, &name);
    if (folder_fd < 0) {
        *error = errno;
        return failure_of(*error);
    }
    // A path ending in a slash names a folder, never a file.
    if (name[0] == '\0') {
        close_fd(folder_fd);
        *error = EISDIR;
        return target_open::refused;
    }
    struct stat st;
    int fd = open_regular_in(folder_fd, name, use, &st);
    if (fd < 0) {
        *error = errno;
        close_fd(folder_fd);
        return failure_of(*error);
    }
    target->folder_fd = folder_fd;
    target->fd = fd;
    target->name = name;
    target->device = st.st_dev;
    target->inode = st.st_ino;
    target->opened = st;
    return target_open::opened;
}

// The file is still open here, so its inode number cannot have been given
// to another file meanwhile; the check and the unlink are two calls, which
// leaves only a swap of the name in between them unseen.
int32_t delete_target(const purge_target &target, int *error)
{
    int ignored;
    if (error == nullptr)
        error = &ignored;
    *error = 0;
    struct stat now;
    if (sys.fstatat(target.folder_fd, target.name, &now, AT_SYMLINK_NOFOLLOW) != 0) {
        *error = errno;
        return deletion_failure(*error);
    }
    if (!same_file(now, target.device, target.inode))
        return QN_PURGE_DELETE_FAILED;
    if (sys.unlinkat(target.folder_fd, target.name, 0) != 0) {
        *error = errno;
        return deletion_failure(*error);
    }
    return QN_PURGE_OK;
}

void close_target(purge_target *target)
{
    close_fd(target->fd);
    close_fd(target->folder_fd);
    target->fd = -1;
    target->folder_fd = -1;
}

}  // namespace purgelib
