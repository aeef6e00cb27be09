#include "filldisk/FillDiskSystem.h"

#include "filldisk/FillStorageNotes.h"
#include "platform/FolderEntries.h"
#include "platform/NameBytes.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int ReadError(const QString &folder)
{
    int error = 0;
    if (ForEachFolderEntry(folder, [](const FolderEntry &) {}, &error))
        return 0;
    return error != 0 ? error : EIO;
}

// Asked with the effective ids, as the file would be created with them.
int WriteError(const QString &folder)
{
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0)
        return 0;
    return errno;
}

// The size of the file at path when it is a dummy file, else -1. Opened
// without following a link and without waiting on a FIFO put there since
// the folder was read.
qint64 DummyFileSize(const QByteArray &path)
{
    int fd;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    qint64 size = -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // Two blocks: the second label shows a file of blocks, not just a
        // text that happens to start so.
        QByteArray head(2 * DummyBlockSize, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < head.size()) {
            const ssize_t n = ::read(fd, head.data() + got, size_t(head.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        head.truncate(got);
        if (LooksLikeDummyFile(head))
            size = st.st_size;
    }
    ::close(fd);
    return size;
}

} // namespace

QList<EarlierDummyFile> EarlierDummyFiles(const QString &folder)
{
    QList<EarlierDummyFile> found;
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    ForEachFolderEntry(folder, [&](const FolderEntry &entry) {
        const QString name = NameText(entry.bytes);
        if (entry.kind != EntryKind::File || name.size() != 6 || !name.startsWith(QLatin1String("dummy")))
            return;
        const qint64 size = DummyFileSize(QFile::encodeName(base) + entry.bytes);
        if (size > 0)
            found.append({base + name, size});
    });
    // In the order the fill names them: dummy1, dummy2, ...
    std::sort(found.begin(), found.end(),
              [](const EarlierDummyFile &a, const EarlierDummyFile &b) { return a.path < b.path; });
    return found;
}

FillDiskSystem RealFillDiskSystem()
{
    FillDiskSystem system;
    system.listVolumes = ListVolumes;
    system.firstFixedDrive = FirstFixedDrive;
    system.driveOfPath = DriveOfPath;
    system.driveTypeOf = DriveTypeOf;
    system.availableSpaceOf = AvailableSpaceOf;
    system.homeFolder = QDir::homePath;
    system.readError = ReadError;
    system.writeError = WriteError;
    system.storageNotes = FillStorageNotes;
    system.earlierDummyFiles = EarlierDummyFiles;
    system.writeDummyBlocks = [](const QString &path, DummyFileProgress *progress) {
        return WriteDummyBlocks(QFile::encodeName(path), progress);
    };
    return system;
}

DummyFolderChoice ChooseDummyFolder(const QString &drive, const FillDiskSystem &system)
{
    DummyFolderChoice choice;
    choice.error = system.writeError(drive);
    if (choice.error == 0) {
        if (system.driveOfPath(drive) == drive) {
            choice.folder = drive;
            return choice;
        }
        choice.covered = true;
    }
    const QString home = system.homeFolder();
    if (!home.isEmpty() && system.driveOfPath(home) == drive && system.writeError(home) == 0)
        choice.folder = home;
    return choice;
}
