#include "platform/HeldFolder.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

EntryKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

FileIdentity IdentityOf(const struct stat &st)
{
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

FolderFailure SystemFailure(int error)
{
    return {FolderFailure::System, error};
}

int OpenRetrying(int dirFd, const char *name, int flags)
{
    int fd;
    do {
        fd = ::openat(dirFd, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

HeldFolder::~HeldFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

HeldFolder::HeldFolder(HeldFolder &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), identity_(other.identity_), failure_(other.failure_)
{
}

HeldFolder &HeldFolder::operator=(HeldFolder &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        identity_ = other.identity_;
        failure_ = other.failure_;
    }
    return *this;
}

HeldFolder HeldFolder::Open(const QByteArray &path, FolderLink link)
{
    HeldFolder folder;
    QByteArray bytes = path;
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (link == FolderLink::Refuse) {
        // A trailing slash makes the kernel follow a link whatever the flags.
        while (bytes.size() > 1 && bytes.endsWith('/'))
            bytes.chop(1);
        flags |= O_NOFOLLOW;
    }
    const int fd = OpenRetrying(AT_FDCWD, bytes.constData(), flags);
    if (fd < 0) {
        folder.failure_ = SystemFailure(errno);
        return folder;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        folder.failure_ = SystemFailure(errno);
        ::close(fd);
        return folder;
    }
    folder.fd_ = fd;
    folder.identity_ = IdentityOf(st);
    return folder;
}

HeldFolder HeldFolder::OpenSubfolder(const HeldFolder &parent, const QByteArray &name, const FileIdentity &expected)
{
    HeldFolder folder;
    if (!parent.IsHeld()) {
        folder.failure_ = SystemFailure(EBADF);
        return folder;
    }
    const int fd = OpenRetrying(parent.fd_, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // The reading found a folder here: a link or a file now means it
        // was swapped since.
        if (error == ELOOP || error == ENOTDIR)
            folder.failure_ = {FolderFailure::Replaced, error};
        else
            folder.failure_ = SystemFailure(error);
        return folder;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        folder.failure_ = SystemFailure(errno);
        ::close(fd);
        return folder;
    }
    if (!(IdentityOf(st) == expected)) {
        folder.failure_ = {FolderFailure::Replaced, 0};
        ::close(fd);
        return folder;
    }
    folder.fd_ = fd;
    folder.identity_ = expected;
    return folder;
}

HeldFolder HeldFolder::Duplicate() const
{
    HeldFolder copy;
    if (fd_ < 0) {
        copy.failure_ = failure_;
        return copy;
    }
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        copy.failure_ = SystemFailure(errno);
        return copy;
    }
    copy.fd_ = fd;
    copy.identity_ = identity_;
    return copy;
}

bool HeldFolder::ForEachEntry(
    const std::function<void(const QByteArray &, EntryKind, const FileIdentity &)> &visit,
    FolderFailure *failure) const
{
    const auto fail = [failure](int error) {
        if (failure)
            *failure = SystemFailure(error);
        return false;
    };
    if (fd_ < 0)
        return fail(EBADF);
    // A directory stream closes its descriptor; the hold keeps its own.
    const int streamFd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (streamFd < 0)
        return fail(errno);
    DIR *dir = ::fdopendir(streamFd);
    if (!dir) {
        const int error = errno;
        ::close(streamFd);
        return fail(error);
    }
    // The duplicate shares the read position of every earlier reading.
    ::rewinddir(dir);
    int error = 0;
    for (;;) {
        errno = 0;
        const struct dirent *entry = ::readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        EntryKind kind;
        switch (entry->d_type) {
        case DT_REG: kind = EntryKind::File; break;
        case DT_DIR: kind = EntryKind::Folder; break;
        case DT_LNK: kind = EntryKind::Link; break;
        default: kind = EntryKind::Other; break;
        }
        FileIdentity identity;
        // A folder's identity is what entering it is checked against (the
        // entry's d_ino would be the covered folder's on a mount point), and
        // some file systems leave the kind unknown.
        if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd_, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                // Gone between reading the name and asking for it: not an entry.
                if (errno == ENOENT)
                    continue;
                error = errno;
                break;
            }
            kind = KindOfMode(st.st_mode);
            identity = IdentityOf(st);
        }
        visit(QByteArray(entry->d_name), kind, identity);
    }
    ::closedir(dir);
    if (error != 0)
        return fail(error);
    return true;
}

EntryStat HeldFolder::StatEntry(const QByteArray &name) const
{
    EntryStat stat;
    struct stat st;
    if (fd_ < 0 || ::fstatat(fd_, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = fd_ < 0 ? EBADF : errno;
        stat.outcome = error == ENOENT || error == ENOTDIR ? EntryStat::Vanished : EntryStat::Failed;
        stat.error = error;
        return stat;
    }
    stat.outcome = EntryStat::Ok;
    stat.kind = KindOfMode(st.st_mode);
    stat.identity = IdentityOf(st);
    stat.size = st.st_size;
    stat.links = st.st_nlink;
    return stat;
}

QByteArray HeldFolder::PathOf(const QByteArray &name) const
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd_) + '/' + name;
}

FolderFailure HeldFolder::RemoveSubfolder(const QByteArray &name, const FileIdentity &expected) const
{
    if (fd_ < 0)
        return SystemFailure(EBADF);
    struct stat st;
    if (::fstatat(fd_, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return SystemFailure(errno);
    if (!S_ISDIR(st.st_mode) || !(IdentityOf(st) == expected))
        return {FolderFailure::Replaced, 0};
    if (::unlinkat(fd_, name.constData(), AT_REMOVEDIR) != 0)
        return SystemFailure(errno);
    return {};
}
