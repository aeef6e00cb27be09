#include "platform/StorageAssessment.h"

#include "platform/OpenRetrying.h"

#include "platform/BlockDevices.h"
#include "platform/DriveType.h"
#include "platform/ExistingPath.h"
#include "platform/NameBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Loop devices on loop devices, volumes on volumes: far more than any real
// stack, few enough that a cycle in a strange tree ends quickly.
constexpr int kMaxDepth = 8;

bool IsCopyOnWrite(const QString &type)
{
    return type == QLatin1String("btrfs") || type == QLatin1String("zfs") || type == QLatin1String("bcachefs")
        || type == QLatin1String("f2fs") || type == QLatin1String("nilfs2");
}

bool IsExtWithJournal(const QString &type)
{
    return type == QLatin1String("ext4") || type == QLatin1String("ext3");
}

// Any swap area listed below the header line.
bool SwapIsOn(const QString &procRoot)
{
    QFile file(procRoot + QStringLiteral("/swaps"));
    if (!file.open(QIODevice::ReadOnly))
        return false;   // cannot tell: say nothing
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].trimmed().isEmpty())
            return true;
    }
    return false;
}

QList<StorageFinding> FindingsAt(const QList<MountEntry> &table, const QString &path, std::optional<quint64> device,
                                 const StorageFacts &facts, int depth);
std::optional<QList<StorageFinding>> FindingsOfDescriptor(const QList<MountEntry> &table, int fd,
                                                          const QByteArray &name, const StorageFacts &facts,
                                                          int depth);
VolumeStorage VolumeAt(const QList<MountEntry> &table, const MountEntry &volume, const StorageFacts &facts,
                       int depth);

void AddDeviceFindings(const QString &deviceFolder, const QList<MountEntry> &table, const StorageFacts &facts,
                       int depth, QList<StorageFinding> *findings)
{
    if (depth > kMaxDepth)
        return;
    // One flash disk among those beneath is enough for copies to survive there.
    ForEachDeviceBeneath(deviceFolder, [&](const DeviceBeneath &device) {
        switch (device.kind) {
        case DeviceBeneath::LoopBacking: {
            // The image file is written where it lies: that volume's storage
            // decides, and the image file's own flags. The kernel writes its
            // path as bytes; opened, the file itself tells its mount.
            int fd;
            do {
                fd = ::open(device.backingFile.constData(), O_PATH | O_CLOEXEC);
            } while (fd < 0 && errno == EINTR);
            if (fd >= 0) {
                const std::optional<QList<StorageFinding>> found =
                    FindingsOfDescriptor(table, fd, QByteArray(), facts, depth + 1);
                ::close(fd);
                if (found) {
                    *findings += *found;
                    return;
                }
            }
            *findings += FindingsAt(table, NameText(device.backingFile), std::nullopt, facts, depth + 1);
            return;
        }
        case DeviceBeneath::RamDisk:   // never swapped, never on a disk
            return;
        case DeviceBeneath::NetworkDisk:
            findings->append({StorageReason::Network, device.name});
            return;
        case DeviceBeneath::Disk:
            if (ReadSysFile(device.folder + QStringLiteral("/queue/rotational")) == "0")
                findings->append({StorageReason::Flash, QString()});
            return;
        }
    });
}

VolumeStorage VolumeAt(const QList<MountEntry> &table, const MountEntry &volume, const StorageFacts &facts,
                       int depth)
{
    VolumeStorage storage;
    storage.mountPoint = volume.mountPoint;
    storage.fsType = volume.fsType;
    const QString &type = volume.fsType;
    if (facts.procRoot.isEmpty())
        return storage;
    if (IsNetworkFileSystem(type)) {
        storage.ofFileSystem.append({StorageReason::Network, type});
        return storage;
    }
    if (type == QLatin1String("tmpfs")) {
        if (SwapIsOn(facts.procRoot))
            storage.ofFileSystem.append({StorageReason::RamSwap, type});
        return storage;
    }
    if (type == QLatin1String("ramfs"))   // its pages are never swapped
        return storage;
    if (IsCopyOnWrite(type))
        storage.ofFileSystem.append({StorageReason::CopyOnWrite, type});
    if (IsExtWithJournal(type) && volume.superOptions.split(QLatin1Char(',')).contains(QLatin1String("data=journal")))
        storage.ofFileSystem.append({StorageReason::DataJournal, QStringLiteral("data=journal")});
    AddDeviceFindings(DeviceFolderOf(volume, facts.sysRoot), table, facts, depth, &storage.beneath);
    return storage;
}

QList<StorageFinding> FindingsAt(const QList<MountEntry> &table, const QString &path, std::optional<quint64> device,
                                 const StorageFacts &facts, int depth)
{
    const MountEntry *volume = MountHolding(table, path, device);
    if (!volume || depth > kMaxDepth)
        return {};
    return FindingsForPath(VolumeAt(table, *volume, facts, depth), path, facts);
}

// nullopt when the table has no line for the descriptor's mount (a mount
// newer than the table, or a stand-in table).
std::optional<QList<StorageFinding>> FindingsOfDescriptor(const QList<MountEntry> &table, int fd,
                                                          const QByteArray &name, const StorageFacts &facts,
                                                          int depth)
{
    if (!facts.placeOf || depth > kMaxDepth)
        return std::nullopt;
    const std::optional<DescriptorPlace> place = facts.placeOf(fd);
    const MountEntry *volume = place ? MountOfPlace(table, *place) : nullptr;
    if (!volume)
        return std::nullopt;
    return FindingsWithFlags(VolumeAt(table, *volume, facts, depth), [&]() -> std::optional<quint32> {
        return facts.inodeFlagsAt ? facts.inodeFlagsAt(fd, name) : std::nullopt;
    });
}

// The flags through fd, opened for reading (an O_PATH descriptor cannot be
// asked), when it is a regular file or a folder.
std::optional<quint32> FlagsOfOpened(int fd)
{
    struct stat st;
    int flags = 0;
    if (::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        return quint32(flags);
    return std::nullopt;
}

// The kernel stacks a device's discard limit from what lies beneath it: a
// device-mapper or md volume, or a loop device, reports what its table, its
// members or its backing file let through (dm-crypt without allow_discards
// says 0 over a flash disk that discards). So the device the volume stands
// on answers for the whole stack, as it does for FITRIM; a partition answers
// through its disk, and a device without a queue of its own through its
// members, all of which must discard.
std::optional<bool> DiscardsAt(const QString &deviceFolder, int depth)
{
    if (deviceFolder.isEmpty() || depth > kMaxDepth)
        return std::nullopt;
    const QString disk = QFileInfo::exists(deviceFolder + QStringLiteral("/partition"))
        ? QFileInfo(deviceFolder).path()
        : deviceFolder;
    const QByteArray limit = ReadSysFile(disk + QStringLiteral("/queue/discard_max_bytes"));
    bool ok = false;
    const qulonglong bytes = limit.toULongLong(&ok);
    if (ok)
        return bytes > 0;
    const QDir slaves(disk + QStringLiteral("/slaves"));
    const QStringList below = slaves.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    if (below.isEmpty())
        return std::nullopt;
    for (const QString &slave : below) {
        const std::optional<bool> discards =
            DiscardsAt(QFileInfo(slaves.filePath(slave)).canonicalFilePath(), depth + 1);
        if (!discards || !*discards)
            return discards;
    }
    return true;
}

} // namespace

std::optional<quint32> ReadInodeFlags(const QString &path)
{
    return ReadInodeFlagsAt(AT_FDCWD, QFile::encodeName(path));
}

std::optional<quint32> ReadInodeFlagsAt(int dirFd, const QByteArray &name)
{
    // Only files and folders are opened: opening a device or a FIFO can
    // have effects of its own, and the ioctl would reach a driver.
    const int readFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    struct stat st;
    int fd;
    if (name.isEmpty()) {
        if (::fstat(dirFd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            return std::nullopt;
        // Reopened through proc: dirFd itself may be O_PATH.
        fd = OpenRetrying(AT_FDCWD, ("/proc/self/fd/" + QByteArray::number(dirFd)).constData(), readFlags);
    } else {
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
            || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            return std::nullopt;
        fd = OpenRetrying(dirFd, name.constData(), readFlags | O_NOFOLLOW);
    }
    if (fd < 0)
        return std::nullopt;
    const std::optional<quint32> result = FlagsOfOpened(fd);
    ::close(fd);
    return result;
}

VolumeStorage AssessVolume(const QList<MountEntry> &table, const MountEntry &volume, const StorageFacts &facts)
{
    return VolumeAt(table, volume, facts, 0);
}

QList<StorageFinding> FindingsForPath(const VolumeStorage &volume, const QString &path, const StorageFacts &facts)
{
    return FindingsWithFlags(volume, [&]() -> std::optional<quint32> {
        return facts.inodeFlags ? facts.inodeFlags(path) : std::nullopt;
    });
}

QList<StorageFinding> FindingsWithFlags(const VolumeStorage &volume,
                                        const std::function<std::optional<quint32>()> &readFlags)
{
    QList<StorageFinding> own = volume.ofFileSystem;
    const bool btrfs = volume.fsType == QLatin1String("btrfs");
    const bool ext = IsExtWithJournal(volume.fsType);
    if (btrfs || ext) {
        const std::optional<quint32> flags = readFlags();
        // Unknown flags leave the file system's rule standing.
        if (flags && btrfs && (*flags & FS_NOCOW_FL)) {
            own.removeIf([](const StorageFinding &f) { return f.reason == StorageReason::CopyOnWrite; });
        }
        if (flags && ext && (*flags & FS_JOURNAL_DATA_FL)
            && std::none_of(own.cbegin(), own.cend(),
                            [](const StorageFinding &f) { return f.reason == StorageReason::DataJournal; }))
            own.append({StorageReason::DataJournal, QStringLiteral("chattr +j")});
    }

    QList<StorageFinding> findings;
    for (const StorageFinding &finding : own + volume.beneath) {
        if (std::none_of(findings.cbegin(), findings.cend(),
                         [&](const StorageFinding &f) { return f.reason == finding.reason; }))
            findings.append(finding);
    }
    std::stable_sort(findings.begin(), findings.end(),
                     [](const StorageFinding &a, const StorageFinding &b) { return a.reason < b.reason; });
    return findings;
}

std::optional<bool> DeviceAcceptsDiscards(const MountEntry &volume, const StorageFacts &facts)
{
    if (facts.sysRoot.isEmpty())
        return std::nullopt;
    return DiscardsAt(DeviceFolderOf(volume, facts.sysRoot), 0);
}

QList<StorageFinding> AssessStorage(const QString &canonicalPath, std::optional<quint64> device,
                                    const StorageFacts &facts)
{
    if (facts.procRoot.isEmpty())
        return {};
    const std::optional<QList<MountEntry>> table = ReadMountTable(nullptr, facts.procRoot);
    if (!table)
        return {};
    return FindingsAt(*table, canonicalPath, device, facts, 0);
}

QList<StorageFinding> AssessStorageAt(int dirFd, const QByteArray &name, const StorageFacts &facts)
{
    if (facts.procRoot.isEmpty())
        return {};
    const std::optional<QList<MountEntry>> table = ReadMountTable(nullptr, facts.procRoot);
    if (!table)
        return {};
    return FindingsOfDescriptor(*table, dirFd, name, facts, 0).value_or(QList<StorageFinding>());
}

QList<StorageFinding> AssessStorageOfPath(const QString &path, const StorageFacts &facts)
{
    if (facts.procRoot.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return {};
    // The nearest existing part, by the path's own bytes.
    QByteArray bytes = NameBytes(path);
    int fd;
    for (;;) {
        fd = OpenRetrying(AT_FDCWD, bytes.constData(), O_PATH | O_CLOEXEC);
        if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR) || bytes == "/")
            break;
        while (bytes.size() > 1 && bytes.endsWith('/'))
            bytes.chop(1);
        const qsizetype slash = bytes.lastIndexOf('/');
        bytes = slash <= 0 ? QByteArray("/") : bytes.left(slash);
    }
    if (fd >= 0) {
        std::optional<QList<StorageFinding>> found;
        if (const std::optional<QList<MountEntry>> table = ReadMountTable(nullptr, facts.procRoot))
            found = FindingsOfDescriptor(*table, fd, QByteArray(), facts, 0);
        ::close(fd);
        if (found)
            return *found;
    }
    // No line for its mount (a stand-in mount table): by the path's text.
    const std::optional<ExistingPath> where = NearestExistingPath(path);
    if (!where)
        return {};
    return AssessStorage(where->canonicalPath, where->device, facts);
}
