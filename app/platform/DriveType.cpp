#include "platform/DriveType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

QByteArray ReadSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(64).trimmed();
}

// The sysfs folder of a block device's whole disk: a partition's parent.
QString DiskFolder(const QString &deviceFolder)
{
    if (QFileInfo::exists(deviceFolder + QStringLiteral("/partition")))
        return QFileInfo(deviceFolder).path();
    return deviceFolder;
}

int DiskType(const QString &deviceFolder, const QString &sysRoot, int depth)
{
    const QString disk = DiskFolder(deviceFolder);
    const QString name = QFileInfo(disk).fileName();
    if (name.startsWith(QLatin1String("loop")))
        return DriveTypeFixed;
    if (name.startsWith(QLatin1String("zram"))
        || (name.startsWith(QLatin1String("ram")) && name.size() > 3 && name.at(3).isDigit()))
        return DriveTypeRam;
    // SCSI type 5 is a CD/DVD drive.
    if (ReadSmallFile(disk + QStringLiteral("/device/type")) == "5")
        return DriveTypeOptical;
    if (ReadSmallFile(disk + QStringLiteral("/removable")) == "1")
        return DriveTypeRemovable;
    // USB sticks and card readers often call themselves fixed; an SD card in
    // a built-in reader (not eMMC soldered to the board) comes out too.
    if (disk.contains(QLatin1String("/usb")))
        return DriveTypeRemovable;
    if (name.startsWith(QLatin1String("mmcblk")) && ReadSmallFile(disk + QStringLiteral("/device/type")) == "SD")
        return DriveTypeRemovable;
    // An encrypted or LVM volume lives on whatever disks lie beneath it.
    if (depth < 8) {
        const QStringList slaves = QDir(disk + QStringLiteral("/slaves")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &slave : slaves) {
            const QString folder = QFileInfo(sysRoot + QStringLiteral("/class/block/") + slave).canonicalFilePath();
            if (!folder.isEmpty() && DiskType(folder, sysRoot, depth + 1) == DriveTypeRemovable)
                return DriveTypeRemovable;
        }
    }
    return DriveTypeFixed;
}

} // namespace

bool IsNetworkFileSystem(const QString &type)
{
    static const QSet<QString> network = {
        QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"), QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("ncpfs"), QStringLiteral("afs"), QStringLiteral("ceph"),
        QStringLiteral("glusterfs"), QStringLiteral("9p"), QStringLiteral("virtiofs"),
        QStringLiteral("sshfs"), QStringLiteral("davfs"),
    };
    return network.contains(type)
        || type.startsWith(QLatin1String("fuse.sshfs")) || type == QLatin1String("fuse.glusterfs")
        || type == QLatin1String("fuse.davfs2") || type == QLatin1String("fuse.rclone")
        || type == QLatin1String("fuse.s3fs") || type == QLatin1String("fuse.curlftpfs")
        || type == QLatin1String("fuse.smbnetfs") || type == QLatin1String("fuse.gcsfuse")
        || type == QLatin1String("fuse.ceph-fuse") || type == QLatin1String("fuse.juicefs");
}

int BlockDeviceType(quint32 major, quint32 minor, const QString &sysRoot)
{
    const QString link = QStringLiteral("%1/dev/block/%2:%3").arg(sysRoot).arg(major).arg(minor);
    const QString folder = QFileInfo(link).canonicalFilePath();
    if (folder.isEmpty())
        return DriveTypeUnknown;
    return DiskType(folder, sysRoot, 0);
}

int VolumeDriveType(const MountEntry &volume, const QString &sysRoot)
{
    const QString &type = volume.fsType;
    if (IsNetworkFileSystem(type))
        return DriveTypeNetwork;
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf"))
        return DriveTypeOptical;
    if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs"))
        return DriveTypeRam;

    if (volume.major != 0)
        return BlockDeviceType(volume.major, volume.minor, sysRoot);
    // btrfs and fuseblk report a device number of their own; the source
    // names the real device.
    struct stat st;
    if (volume.source.startsWith(QLatin1String("/dev/"))
        && ::stat(QFile::encodeName(volume.source).constData(), &st) == 0 && S_ISBLK(st.st_mode))
        return BlockDeviceType(major(st.st_rdev), minor(st.st_rdev), sysRoot);
    // Local file systems that stand on storage without naming one device.
    if (type == QLatin1String("zfs") || type == QLatin1String("overlay") || type == QLatin1String("btrfs"))
        return DriveTypeFixed;
    return DriveTypeUnknown;
}
