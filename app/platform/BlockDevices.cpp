/*
 * Follows a mounted volume down to the devices it stands on, using only sysfs files and links.
 * DeviceFolderOf turns a mount entry into a device folder, which ForEachDeviceBeneath walks to the
 * bottom and DiscardMaxBytes reads directly; ReadDiskFacts takes the folder of a disk. Whatever
 * cannot be found or read comes back as empty or unset, not as an error.
 */
#include "platform/BlockDevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Volumes on volumes: far more than any real stack, few enough that a cycle
// in a strange tree ends quickly.
constexpr int kMaxDepth = 8;

// A partition is judged by its whole disk.
QString WholeDisk(const QString &deviceFolder)
{
    // A partition's folder lies inside its disk's: .../block/sda/sda1 has a "partition" file, so
    // the result is .../block/sda.
    return QFileInfo::exists(deviceFolder + QStringLiteral("/partition")) ? QFileInfo(deviceFolder).path()
                                                                         : deviceFolder;
}

// Calls itself for each device beneath a stacked volume. A disk reached by two paths is visited
// twice, so a visitor that needs each disk once must check for that.
void Walk(const QString &deviceFolder, const std::function<void(const DeviceBeneath &)> &visit, int depth)
{
    if (deviceFolder.isEmpty() || depth > kMaxDepth)
        return;
    const QString disk = WholeDisk(deviceFolder);
    const QString name = QFileInfo(disk).fileName();

    if (name.startsWith(QLatin1String("loop"))) {
        // The default limit of 64 bytes would cut a long path, hence 8192. The kernel adds "
        // (deleted)", 10 characters, once the backing file is unlinked.
        QByteArray backing = ReadSysFile(disk + QStringLiteral("/loop/backing_file"), 8192);
        if (backing.endsWith(" (deleted)"))
            backing.chop(10);
        if (backing.startsWith('/'))
            visit({DeviceBeneath::LoopBacking, disk, name, backing});
        return;
    }
    // The digit test accepts "ram0" but not another name that merely begins with "ram".
    if (name.startsWith(QLatin1String("zram"))
        || (name.startsWith(QLatin1String("ram")) && name.size() > 3 && name.at(3).isDigit())) {
        visit({DeviceBeneath::RamDisk, disk, name, QByteArray()});
        return;
    }
    for (const char *network : {"nbd", "rbd"}) {
        if (name.startsWith(QLatin1String(network))) {
            visit({DeviceBeneath::NetworkDisk, disk, QLatin1String(network), QByteArray()});
            return;
        }
    }
    // Device-mapper and md volumes: whatever lies beneath.
    const QDir slaves(disk + QStringLiteral("/slaves"));
    const QStringList below = slaves.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    if (!below.isEmpty()) {
        // The entries are links. Resolving them gives the real folder, whose parent WholeDisk may
        // need; a dangling link gives an empty path, which Walk ignores.
        for (const QString &slave : below)
            Walk(QFileInfo(slaves.filePath(slave)).canonicalFilePath(), visit, depth + 1);
        return;
    }
    visit({DeviceBeneath::Disk, disk, name, QByteArray()});
}

QString SysText(const QString &path)
{
    return QString::fromUtf8(ReadSysFile(path, 256)).simplified();
}

} // namespace

QByteArray ReadSysFile(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(limit).trimmed();
}

// A volume with a major number is looked up by it, for example 8:1 as dev/block/8:1. Major 0 means
// there is no such entry, and the source has to name the device.
QString DeviceFolderOf(const MountEntry &volume, const QString &sysRoot)
{
    if (volume.major != 0)
        return QFileInfo(QStringLiteral("%1/dev/block/%2:%3").arg(sysRoot).arg(volume.major).arg(volume.minor))
            .canonicalFilePath();
    // btrfs, bcachefs and fuseblk report a device number of their own; the
    // source names the device, by the name sysfs knows it by.
    if (!volume.source.startsWith(QLatin1String("/dev/")))
        return QString();
    const QString name = volume.source.mid(5);
    const QString classBlock = sysRoot + QStringLiteral("/class/block/");
    if (name.startsWith(QLatin1String("mapper/"))) {
        // For /dev/mapper/home, "home" is compared with the dm/name of each dm-* device, since
        // sysfs lists these volumes under their dm-N names.
        const QByteArray mapped = QFile::encodeName(name.mid(7));
        const QStringList devices = QDir(classBlock).entryList({QStringLiteral("dm-*")}, QDir::Dirs | QDir::System);
        for (const QString &device : devices) {
            if (ReadSysFile(classBlock + device + QStringLiteral("/dm/name"), 256) == mapped)
                return QFileInfo(classBlock + device).canonicalFilePath();
        }
        return QString();
    }
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QString();
    return QFileInfo(classBlock + name).canonicalFilePath();
}

void ForEachDeviceBeneath(const QString &deviceFolder, const std::function<void(const DeviceBeneath &)> &visit)
{
    Walk(deviceFolder, visit, 0);
}

DiskFacts ReadDiskFacts(const QString &diskFolder)
{
    DiskFacts facts;
    facts.name = QFileInfo(diskFolder).fileName();
    facts.devicePath = QStringLiteral("/dev/") + facts.name;
    facts.model = SysText(diskFolder + QStringLiteral("/device/model"));
    facts.serial = SysText(diskFolder + QStringLiteral("/device/serial"));
    if (facts.serial.isEmpty())
        facts.serial = SysText(diskFolder + QStringLiteral("/serial"));
    const QByteArray rotational = ReadSysFile(diskFolder + QStringLiteral("/queue/rotational"));
    // Any other content, or none, leaves the value unset, so unknown is not taken for "not
    // rotational".
    if (rotational == "0" || rotational == "1")
        facts.rotational = rotational == "1";
    return facts;
}

std::optional<qint64> DiscardMaxBytes(const QString &deviceFolder)
{
    if (deviceFolder.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The queue folder belongs to the whole disk, not to the partition. A value of 0 is returned
    // as 0; nullopt is kept for a missing or unreadable number.
    const qint64 bytes =
        ReadSysFile(WholeDisk(deviceFolder) + QStringLiteral("/queue/discard_max_bytes")).toLongLong(&ok);
    if (!ok || bytes < 0)
        return std::nullopt;
    return bytes;
}
