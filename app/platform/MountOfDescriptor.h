// Which mount a held file or folder lies on, asked of its descriptor rather
// than of a path. A path names a mount only after it has been turned into
// text and back, which a name that is not UTF-8, a mount point the table
// writes with escapes ("My\040Stick") or a path longer than PATH_MAX does
// not survive; the descriptor is the file itself, whatever its name.
//
// Data flow: the kernel tells the descriptor's mount id (statx
// STATX_MNT_ID, since Linux 5.8), the first field of the mount's line in
// /proc/self/mountinfo. Where it does not, the line is chosen by the
// descriptor's device (st_dev) and the path the kernel has for it
// (/proc/self/fd/N, compared as bytes with the mount points). A bind mount
// has the device of the volume it shows, so only the mount id tells the two
// mounts apart for certain.
#pragma once

#include "platform/MountTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// What the kernel says of a descriptor's place.
struct DescriptorPlace {
    std::optional<quint64> mountId;   // statx STATX_MNT_ID, when the kernel tells it
    quint64 device = 0;               // st_dev
    // The descriptor's path, as bytes, when it is needed (no mount id) and
    // the kernel can give it (not for a path past PATH_MAX).
    std::optional<QByteArray> path;
};

// The place of fd on the running system; nullopt with errno in *error when
// fd cannot be examined.
std::optional<DescriptorPlace> PlaceOfDescriptor(int fd, int *error = nullptr);

// The entry of table for place, or nullptr. With a mount id only the line of
// that id will do (none: the table is older than the mount). Without one,
// among the lines of the device the deepest mount point holding the path
// (the later of two on one point, as a later mount hides an earlier); with no
// line of the device (a btrfs subvolume reports a device of its own), the
// deepest mount point holding the path.
const MountEntry *MountOfPlace(const QList<MountEntry> &table, const DescriptorPlace &place);

// The mount line of fd in <procRoot>/self/mountinfo, read now; nullopt with
// errno in *error when the table or the descriptor cannot be read, ENOENT
// when no line fits.
std::optional<MountEntry> MountEntryOfDescriptor(int fd, int *error = nullptr,
                                                 const QString &procRoot = QStringLiteral("/proc"));

// The mount id of fd: the kernel's where it tells it, else that of its
// line in the mount table as above.
std::optional<quint64> MountIdOfDescriptor(int fd, int *error = nullptr,
                                           const QString &procRoot = QStringLiteral("/proc"));

// The file system type of fd's mount as the mount table names it ("ext4",
// "btrfs", "proc", "fuse.sshfs").
std::optional<QString> FileSystemTypeOfDescriptor(int fd, int *error = nullptr,
                                                  const QString &procRoot = QStringLiteral("/proc"));
