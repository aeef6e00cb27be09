// The kernel's table of mounted file systems (/proc/self/mountinfo), read as
// it is at the moment of asking: volumes come and go, so nothing is cached.
// Decides which entries are volumes a user would call a drive (pseudo file
// systems such as proc or cgroup are not) and which volume holds a path.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct MountEntry {
    quint64 mountId = 0;   // the kernel's id of this mount (statx STATX_MNT_ID)
    quint32 major = 0;     // device numbers as the kernel reports them
    quint32 minor = 0;
    QString mountPoint;    // absolute, as mounted ("/", "/media/ann/USB 1")
    // The mount point's own bytes: mountPoint is text for people and loses
    // whatever is not UTF-8 ("/mnt/vol\xE9"), these name the folder exactly.
    QByteArray mountPointBytes;
    QString fsType;        // "ext4", "tmpfs", "fuse.sshfs"
    QString source;        // "/dev/sda1", "server:/export", "tmpfs"
    QString superOptions;  // the file system's own options: "rw,data=journal"
};

// Parses the text of a mountinfo file; lines it cannot read are skipped.
QList<MountEntry> ParseMountInfo(const QByteArray &text);

// One field of a mountinfo line as bytes: the kernel writes space, tab,
// newline and backslash as \ooo and every other byte as it is.
QByteArray UnescapeMountField(const QByteArray &field);

// The current table; nullopt with errno in *error when it cannot be read.
// procRoot lets tests stand in a proc tree of their own.
std::optional<QList<MountEntry>> ReadMountTable(int *error = nullptr,
                                                const QString &procRoot = QStringLiteral("/proc"));

// Kernel interfaces rather than storage: proc, sysfs, cgroup, devpts and the
// like, and anything mounted below /proc, /sys or /dev.
bool IsPseudoFileSystem(const MountEntry &entry);

// The entry of the volume that holds canonicalPath (an absolute path with no
// links, "." or ".."), or nullptr. Among mount points that contain the path
// the deepest wins, preferring entries whose device is pathDevice when that
// is given (a file system mounted over another hides it), and the later of
// two entries on one mount point.
const MountEntry *MountHolding(const QList<MountEntry> &table, const QString &canonicalPath,
                               std::optional<quint64> pathDevice = std::nullopt);
