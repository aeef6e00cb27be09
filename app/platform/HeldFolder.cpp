/*
 * Holds a folder by an open descriptor and reads, looks up and removes entries relative to it, so
 * that a walk does not resolve the whole path again. Descriptors that are opened go through Adopt,
 * which records the folder's device, inode and mount facts. Identities reported by ForEachEntry or
 * StatEntry can be handed to OpenSubfolder and RemoveSubfolder, which report Replaced when the
 * name now leads to something else. Release gives up the descriptor but keeps the identity, and
 * ReclaimThrough uses that identity to check the folder it reaches through a child's "..".
 */
#include "platform/HeldFolder.h"

#include "platform/OpenRetrying.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// What statx says of the mount under path (relative to dirFd; "" for dirFd
// itself). Older kernels know no mount id: 0 then, and the walk falls back
// on devices.
struct MountFacts {
    quint64 mountId = 0;
    bool mountRoot = false;
};

bool StatWithMount(int dirFd, const char *path, int flags, struct stat *st, MountFacts *facts)
{
    struct statx stx;
    if (::statx(dirFd, path, flags, STATX_BASIC_STATS | STATX_MNT_ID, &stx) != 0)
        return false;
    *st = {};
    // Only the fields set here are filled from statx; the rest of st stays zero.
    st->st_dev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    st->st_ino = stx.stx_ino;
    st->st_mode = stx.stx_mode;
    st->st_nlink = stx.stx_nlink;
    st->st_size = off_t(stx.stx_size);
    // stx_mask tells which requested fields the kernel really filled, so a missing mount id is
    // never read as a number.
    facts->mountId = (stx.stx_mask & STATX_MNT_ID) ? stx.stx_mnt_id : 0;
    // A clear attribute bit may just mean that the file system or kernel does not report it, hence
    // the test of the attributes mask first.
    facts->mountRoot = (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        && (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return true;
}

FolderFailure SystemFailure(int error)
{
    return {FolderFailure::System, error};
}

} // namespace

HeldFolder::~HeldFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// The source is left with -1, so its destructor cannot close the descriptor that now belongs here.
HeldFolder::HeldFolder(HeldFolder &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      identity_(other.identity_),
      mountId_(other.mountId_),
      mountRoot_(other.mountRoot_),
      released_(other.released_),
      failure_(other.failure_)
{
}

HeldFolder &HeldFolder::operator=(HeldFolder &&other) noexcept
{
    // Without this test, assigning an object to itself would close the descriptor it is meant to
    // keep.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        identity_ = other.identity_;
        mountId_ = other.mountId_;
        mountRoot_ = other.mountRoot_;
        released_ = other.released_;
        failure_ = other.failure_;
    }
    return *this;
}

HeldFolder HeldFolder::Open(const QByteArray &path, FolderLink link)
{
    HeldFolder folder;
    QByteArray bytes = path;
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // With Refuse, "/a/b//" is opened as "/a/b", while "/" keeps its single character.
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
    folder.Adopt(fd);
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
    // Adopt has to run first, since it fills the identity compared here. Assigning an empty
    // HeldFolder closes the wrong folder's descriptor, and the error is 0 because no system call
    // failed.
    if (folder.Adopt(fd) && !(folder.identity_ == expected)) {
        folder = HeldFolder();
        folder.failure_ = {FolderFailure::Replaced, 0};
    }
    return folder;
}

// Takes ownership of fd in either case: it is kept on success and closed on failure. errno is
// saved before the close, which could change it, and a failure leaves the old identity and mount
// facts as they were.
bool HeldFolder::Adopt(int fd)
{
    struct stat st;
    MountFacts facts;
    if (!StatWithMount(fd, "", AT_EMPTY_PATH, &st, &facts)) {
        failure_ = SystemFailure(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    identity_ = IdentityOf(st);
    mountId_ = facts.mountId;
    mountRoot_ = facts.mountRoot;
    return true;
}

void HeldFolder::Release()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    // Tells a folder that was given up on purpose from one that never opened; only the former can
    // be reclaimed.
    released_ = true;
}

bool HeldFolder::ReclaimThrough(const HeldFolder &child)
{
    if (!released_)
        return IsHeld();
    if (!child.IsHeld()) {
        failure_ = SystemFailure(EBADF);
        return false;
    }
    // Adopt overwrites identity_ with that of whatever ".." leads to, so the old one is set aside
    // for the comparison.
    const FileIdentity expected = identity_;
    const int fd = OpenRetrying(child.fd_, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        failure_ = SystemFailure(errno);
        return false;
    }
    if (!Adopt(fd))
        return false;
    if (!(identity_ == expected)) {
        // The child was moved elsewhere: its ".." is not the folder this
        // walk was in.
        ::close(fd_);
        fd_ = -1;
        // With the old identity back and released_ still true, a later call compares against the
        // right folder again.
        identity_ = expected;
        failure_ = {FolderFailure::Replaced, 0};
        return false;
    }
    released_ = false;
    return true;
}

// The copy owns its own descriptor, so either object may go first, but both share one read
// position. released_ is not copied, so the duplicate of a released folder cannot be reclaimed.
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
    copy.mountId_ = mountId_;
    copy.mountRoot_ = mountRoot_;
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
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared every round because visit or fstatat may have set it.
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
        // The name is copied, as the next readdir may overwrite the entry. Entries whose type was
        // known and not a folder arrive with a default identity.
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
    MountFacts facts;
    if (fd_ < 0 || !StatWithMount(fd_, name.constData(), AT_SYMLINK_NOFOLLOW, &st, &facts)) {
        // When no descriptor is held no system call was made, so errno would be stale and EBADF
        // stands in for it. ENOENT and ENOTDIR then count as Vanished, anything else, such as
        // EACCES, as Failed.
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
    stat.mountId = facts.mountId;
    stat.mountRoot = facts.mountRoot;
    return stat;
}

QByteArray HeldFolder::PathOf(const QByteArray &name) const
{
    // With descriptor 7 and name "a" this gives "/proc/self/fd/7/a". The path holds only within
    // this process and only while the folder stays held.
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd_) + '/' + name;
}

FolderFailure HeldFolder::RemoveSubfolder(const QByteArray &name, const FileIdentity &expected) const
{
    if (fd_ < 0)
        return SystemFailure(EBADF);
    struct stat st;
    if (::fstatat(fd_, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return SystemFailure(errno);
    // The name must still be a folder with the expected device and inode; a new folder under the
    // old name is reported as Replaced and left alone.
    if (!S_ISDIR(st.st_mode) || !(IdentityOf(st) == expected))
        return {FolderFailure::Replaced, 0};
    // AT_REMOVEDIR makes this an rmdir, so a folder that still has entries is not removed and the
    // errno comes back as a System failure.
    if (::unlinkat(fd_, name.constData(), AT_REMOVEDIR) != 0)
        return SystemFailure(errno);
    return {};
}
