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

#include "platform/MountOfDescriptor.h"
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

// The same for the entry name of the folder held by dirFd, reached through
// the descriptor and so for any name and path length; an empty name asks
// about the file or folder of dirFd itself.
std::optional<quint32> ReadInodeFlagsAt(int dirFd, const QByteArray &name);

// Where the facts are read.
struct StorageFacts {
    QString procRoot = QStringLiteral("/proc");   // self/mountinfo and swaps; empty: nothing is known
    QString sysRoot = QStringLiteral("/sys");
    std::function<std::optional<quint32>(const QString &path)> inodeFlags = ReadInodeFlags;
    std::function<std::optional<quint32>(int dirFd, const QByteArray &name)> inodeFlagsAt = ReadInodeFlagsAt;
    // Where a descriptor lies. A stand-in mount table holds mounts the
    // kernel does not know, so its tests say where their folders lie.
    std::function<std::optional<DescriptorPlace>(int fd)> placeOf = [](int fd) { return PlaceOfDescriptor(fd); };

    // Facts that tell nothing: no finding ever.
    static StorageFacts None() { return StorageFacts{QString(), QString(), nullptr, nullptr, nullptr}; }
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

// The same with the file's flags given by flags, which is called only on a
// file system where they count.
QList<StorageFinding> FindingsWithFlags(const VolumeStorage &volume,
                                        const std::function<std::optional<quint32>()> &flags);

// Whether the block device under the volume accepts discards (its
// queue/discard_max_bytes, as the kernel stacks it through device-mapper,
// md and loop devices; a partition through its disk). nullopt when sysfs
// does not tell (no block device, a network or RAM volume).
std::optional<bool> DeviceAcceptsDiscards(const MountEntry &volume, const StorageFacts &facts);

// Both at once, from the mount table under facts.procRoot. canonicalPath is
// absolute with links resolved; device is its st_dev when known. Empty when
// there is nothing to tell or nothing can be told.
QList<StorageFinding> AssessStorage(const QString &canonicalPath, std::optional<quint64> device,
                                    const StorageFacts &facts);

// For the entry name of the folder held by dirFd (empty: the folder itself):
// its volume is the mount of the descriptor (MountOfDescriptor), found in the
// mount table under facts.procRoot, whatever the names on the way.
QList<StorageFinding> AssessStorageAt(int dirFd, const QByteArray &name, const StorageFacts &facts);

// For an absolute path as the user names it (the program's text for names,
// NameText): asked about through its nearest existing part, opened with
// links followed, on the running system's facts.
QList<StorageFinding> AssessStorageOfPath(const QString &path, const StorageFacts &facts = StorageFacts());
