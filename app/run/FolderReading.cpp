#include "run/FolderReading.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

FolderReading ReadFolder(const QString &folder, FolderLink link)
{
    FolderReading reading;
    int error = 0;
    const bool read = ForEachFolderEntry(
        folder,
        [&](const FolderEntry &entry) {
            if (entry.kind == EntryKind::File)
                reading.files.append(entry.name);
            else if (entry.kind == EntryKind::Folder)
                reading.subfolders.append(entry.name);
        },
        &error, link);
    if (!read) {
        reading.files.clear();
        reading.subfolders.clear();
        reading.error = SystemErrorText(error);
        return reading;
    }
    // Character by character, the same in every locale: what "LC_ALL=C ls" shows.
    std::sort(reading.files.begin(), reading.files.end());
    std::sort(reading.subfolders.begin(), reading.subfolders.end());
    reading.ok = true;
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
            size.error = SystemErrorText(errno);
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
