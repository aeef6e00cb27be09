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
    const QByteArray bytes = QFile::encodeName(path);
    if (lstat(bytes.constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            size.outcome = FileSize::Vanished;
        } else {
            size.outcome = FileSize::Failed;
            size.error = SystemErrorText(error);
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
