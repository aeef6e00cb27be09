#include "filldisk/FillDiskSystem.h"

#include "filldisk/FillStorageNotes.h"
#include "platform/FolderEntries.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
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

} // namespace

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
