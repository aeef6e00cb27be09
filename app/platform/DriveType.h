// What kind of drive a mounted volume is, in the codes the program has
// always used: removable media may be filled and are named as such, network
// and RAM volumes are refused, and so on. The answer comes from the file
// system type and, for a volume on a block device, from what sysfs says of
// that device (removable flag, USB or SD attachment, the disks beneath a
// device-mapper volume).
#pragma once

#include "platform/MountTable.h"

#include <QString>

enum DriveTypeCode : int {
    DriveTypeFailure = -1,
    DriveTypeUnknown = 0,
    DriveTypeRemovable = 1,
    DriveTypeFixed = 2,      // any other local block device, loop devices included
    DriveTypeNetwork = 3,    // nfs, cifs, smb, sshfs, ...
    DriveTypeOptical = 4,    // iso9660, udf, or a CD/DVD drive
    DriveTypeRam = 5,        // tmpfs, ramfs, zram and RAM disks
};

// nfs, cifs, sshfs and the other file systems whose files a server keeps.
bool IsNetworkFileSystem(const QString &fsType);

// The kind of one block device by its numbers; DriveTypeUnknown when sysfs
// does not know it. sysRoot lets tests stand in a sysfs tree of their own.
int BlockDeviceType(quint32 major, quint32 minor, const QString &sysRoot = QStringLiteral("/sys"));

// The type code of a mounted volume.
int VolumeDriveType(const MountEntry &volume, const QString &sysRoot = QStringLiteral("/sys"));
