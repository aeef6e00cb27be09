#include "platform/FolderEntries.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Some file systems leave d_type unknown; then the entry itself is asked,
// without following a link.
bool KindOf(int dirFd, const struct dirent *entry, EntryKind *kind, int *error)
{
    switch (entry->d_type) {
    case DT_REG: *kind = EntryKind::File; return true;
    case DT_DIR: *kind = EntryKind::Folder; return true;
    case DT_LNK: *kind = EntryKind::Link; return true;
    case DT_UNKNOWN: break;
    default: *kind = EntryKind::Other; return true;
    }
    struct stat st;
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        *error = errno;
        return false;
    }
    *kind = KindOfMode(st.st_mode);
    return true;
}

} // namespace

bool ForEachFolderEntry(const QString &folder, const std::function<void(const FolderEntry &)> &visit,
                        int *error, FolderLink link)
{
    QByteArray path = QFile::encodeName(folder);
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (link == FolderLink::Refuse) {
        // A trailing slash makes the kernel follow a link whatever the flags.
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        flags |= O_NOFOLLOW;
    }
    int failure = 0;
    int fd;
    do {
        fd = ::open(path.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (error)
            *error = errno;
        return false;
    }
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        failure = errno;
        ::close(fd);
        if (error)
            *error = failure;
        return false;
    }
    for (;;) {
        errno = 0;
        const struct dirent *entry = ::readdir(dir);
        if (!entry) {
            failure = errno;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        EntryKind kind;
        int kindError = 0;
        if (!KindOf(::dirfd(dir), entry, &kind, &kindError)) {
            // Gone between reading the name and asking for it: not an entry.
            if (kindError == ENOENT)
                continue;
            failure = kindError;
            break;
        }
        visit(FolderEntry{QFile::decodeName(entry->d_name), kind});
    }
    ::closedir(dir);
    if (failure != 0) {
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

QString SystemErrorText(int error)
{
    // strerror shares one buffer between threads, and purges run on a worker
    // thread: the reentrant form writes into the caller's own.
    char buffer[256];
    buffer[0] = '\0';
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    const char *text = ::strerror_r(error, buffer, sizeof buffer);
#else
    const char *text = ::strerror_r(error, buffer, sizeof buffer) == 0 ? buffer : "";
#endif
    if (!text || !*text)
        return QStringLiteral("Unknown error %1").arg(error);
    return QString::fromLocal8Bit(text);
}
