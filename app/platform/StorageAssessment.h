// Whether overwriting a file in place reaches its old contents, and if not,
// why. The answer comes from the volume that holds the file (its file system
// type and options in the mount table, the swap areas for a volume in RAM)
// and from the block devices beneath it (sysfs: partitions, device-mapper
// and md volumes down to their disks, loop devices down to the volume that
// holds their backing file), and for some file systems from the file's own
// flags. Every fact is read under roots a test can replace, so the rules are
// tried out on fake proc and sys trees. Where a fact cannot be read the
// assessment stays silent about it rather than guessing.
#pragma once

#include "platform/MountTable.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// In the order the program tells them.
enum class StorageReason {
    Network,       // a server keeps the files
    RamSwap,       // in memory, but swap is on
    CopyOnWrite,   // copy-on-write or log-structured file system
    DataJournal,   // file contents go through the journal too
    Flash,         // a disk beneath is not rotational
};

struct StorageFinding {
    StorageReason reason;
    // What the sentence names: the file system type ("btrfs", "nfs4",
    // "tmpfs"), or where a data journal comes from ("data=journal", "chattr +j").
    QString detail;
    bool operator==(const StorageFinding &) const = default;
};

// The inode flags of a file or folder (FS_IOC_GETFLAGS), a last link not
// followed; nullopt when they cannot be read.
std::optional<quint32> ReadInodeFlags(const QString &path);

// Where the facts are read.
struct StorageFacts {
    QString procRoot = QStringLiteral("/proc");   // self/mountinfo and swaps; empty: nothing is known
    QString sysRoot = QStringLiteral("/sys");
    std::function<std::optional<quint32>(const QString &path)> inodeFlags = ReadInodeFlags;

    // Facts that tell nothing: no finding ever.
    static StorageFacts None() { return StorageFacts{QString(), QString(), nullptr}; }
};

// What a volume tells for every file on it, before a file's own flags.
struct VolumeStorage {
    QString mountPoint;
    QString fsType;
    QList<StorageFinding> ofFileSystem;   // the volume's own file system
    QList<StorageFinding> beneath;        // its devices, and the volumes holding loop backing files
};

VolumeStorage AssessVolume(const QList<MountEntry> &table, const MountEntry &volume, const StorageFacts &facts);

// The findings for one file or folder on the volume, in StorageReason
// order: its flags may take copy-on-write away (No_COW on btrfs) or add a
// data journal (per-file journaling on ext3/ext4).
QList<StorageFinding> FindingsForPath(const VolumeStorage &volume, const QString &path, const StorageFacts &facts);

// Both at once, from the mount table under facts.procRoot. canonicalPath is
// absolute with links resolved; device is its st_dev when known. Empty when
// there is nothing to tell or nothing can be told.
QList<StorageFinding> AssessStorage(const QString &canonicalPath, std::optional<quint64> device,
                                    const StorageFacts &facts);

// For an absolute path as the user names it: asked about through its nearest
// existing part (links resolved), on the running system's facts.
QList<StorageFinding> AssessStorageOfPath(const QString &path, const StorageFacts &facts = StorageFacts());
