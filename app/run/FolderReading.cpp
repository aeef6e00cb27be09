#include "run/FolderReading.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

enum class EntryKind { File, Folder, Other };

EntryKind KindOf(int dirFd, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::Other;
    }
    // Some file systems do not fill in d_type; ask, without following a link.
    struct stat st;
    if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Other;
    if (S_ISREG(st.st_mode))
        return EntryKind::File;
    if (S_ISDIR(st.st_mode))
        return EntryKind::Folder;
    return EntryKind::Other;
}

QStringList DecodedInNameOrder(std::vector<std::string> &names)
{
    // Byte order of the names as stored: the same on every machine and in
    // every locale, and what "LC_ALL=C ls" shows.
    std::sort(names.begin(), names.end());
    QStringList decoded;
    decoded.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string &name : names)
        decoded.append(QFile::decodeName(QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size()))));
    return decoded;
}

} // namespace

FolderReading ReadFolder(const QString &folder, FolderLink link)
{
    FolderReading reading;
    QByteArray path = QFile::encodeName(folder);
    // A trailing slash would make the kernel follow a link whatever the flags.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (link == FolderLink::Refuse ? O_NOFOLLOW : 0);

    int fd;
    do {
        fd = open(path.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        reading.error = SystemError(errno);
        return reading;
    }
    DIR *dir = fdopendir(fd);
    if (!dir) {
        reading.error = SystemError(errno);
        close(fd);
        return reading;
    }

    std::vector<std::string> files;
    std::vector<std::string> folders;
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(dir);
        if (!entry)
            break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        switch (KindOf(fd, entry)) {
        case EntryKind::File:
            files.emplace_back(entry->d_name);
            break;
        case EntryKind::Folder:
            folders.emplace_back(entry->d_name);
            break;
        case EntryKind::Other:
            break;
        }
    }
    const int readError = errno;
    closedir(dir);  // closes fd as well
    if (readError != 0) {
        reading.error = SystemError(readError);
        return reading;
    }

    reading.ok = true;
    reading.files = DecodedInNameOrder(files);
    reading.subfolders = DecodedInNameOrder(folders);
    return reading;
}

FileSize SizeOfFile(const QString &path)
{
    FileSize size;
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            size.outcome = FileSize::Vanished;
        } else {
            size.outcome = FileSize::Failed;
            size.error = SystemError(errno);
        }
        return size;
    }
    if (!S_ISREG(st.st_mode)) {
        size.outcome = FileSize::NotRegular;
        return size;
    }
    size.outcome = FileSize::Ok;
    size.bytes = st.st_size;
    return size;
}
