// Everything Fill disk asks of the operating system, in one replaceable set:
// the volumes, their types and free space, where the user may write, and the
// write itself. The program uses RealFillDiskSystem(); a window test stands
// in a few volumes of its own, with any free space it likes, without filling
// a disk.
#pragma once

#include "filldisk/DummyFile.h"
#include "util/FileProc.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A dummy file an earlier fill left in the folder a fill writes to (a fill
// that was killed, or one whose file the user never purged).
struct EarlierDummyFile {
    QString path;
    qint64 size = 0;
};

struct FillDiskSystem {
    std::function<QList<VolumeInfo>()> listVolumes;
    std::function<QString()> firstFixedDrive;
    std::function<QString(const QString &path)> driveOfPath;
    std::function<int(const QString &drive)> driveTypeOf;
    std::function<qint64(const QString &drive)> availableSpaceOf;
    std::function<QString()> homeFolder;
    // 0 when the folder can be listed, else the errno of the failure.
    std::function<int(const QString &folder)> readError;
    // 0 when the user may create a file in the folder, else the errno.
    std::function<int(const QString &folder)> writeError;
    // Sentences about what a fill of this volume cannot reach, shown in the
    // confirmation before "This operation cannot be interrupted."; none yet.
    std::function<QStringList(const QString &drive)> storageNotes;
    // The dummy files of earlier fills in folder, by name.
    std::function<QList<EarlierDummyFile>(const QString &folder)> earlierDummyFiles;
    // Runs on the worker thread.
    std::function<DummyFileOutcome(const QString &path, DummyFileProgress *progress)> writeDummyBlocks;
};

FillDiskSystem RealFillDiskSystem();

struct DummyFolderChoice {
    QString folder;        // empty when there is none
    int error = 0;         // why the volume's own folder may not be written
    bool covered = false;  // the volume is hidden by another mounted over it
};

// Where the dummy file of drive goes: the mount point when the user may
// write there, else the home folder when it lies on that volume. The folder
// must lie on drive itself; a volume mounted on top of it is another volume.
DummyFolderChoice ChooseDummyFolder(const QString &drive, const FillDiskSystem &system);

// Files of folder named as the fill names its files ("dummy" and one more
// character) that are dummy files by their contents: regular files, not
// empty, their blocks labelled. A user's own "dummy1", a link or a folder of
// that name is none.
QList<EarlierDummyFile> EarlierDummyFiles(const QString &folder);
