// The block devices beneath a volume, as sysfs shows them: the device a
// mount stands on, and from it down through partitions, device-mapper and md
// volumes to the disks at the bottom (a loop device ends at its backing
// file, which lies on a volume of its own). The storage notes judge those
// disks (rotational or not), the run's record names them (model, serial);
// both follow the same stack through this one walk. Everything is read
// under a sys root that tests replace with a tree of their own.
#pragma once

#include "platform/MountTable.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The sysfs folder of the block device a volume stands on (its canonical
// path under sysRoot), or empty when it has none or it cannot be found.
QString DeviceFolderOf(const MountEntry &volume, const QString &sysRoot);

// What lies at the bottom of a device's stack.
struct DeviceBeneath {
    enum Kind {
        Disk,          // a whole disk: folder is its sysfs folder
        LoopBacking,   // a loop device: backingFile is the file it reads and writes
        RamDisk,       // zram or ram: never reaches a disk
        NetworkDisk,   // nbd or rbd: name is the driver's ("nbd")
    };
    Kind kind = Disk;
    QString folder;          // the sysfs folder of the disk or loop device
    QString name;            // its kernel name ("sda", "loop0", "nbd")
    QByteArray backingFile;  // LoopBacking: absolute, as the kernel wrote it
};

// Calls visit for each device at the bottom of the stack of deviceFolder (a
// partition counts as its whole disk). Nothing for an empty folder.
void ForEachDeviceBeneath(const QString &deviceFolder, const std::function<void(const DeviceBeneath &)> &visit);

// A disk's own words, where sysfs has them; each empty or unset when not.
struct DiskFacts {
    QString name;             // "sda", "nvme0n1"
    QString devicePath;       // "/dev/sda"
    QString model;            // device/model
    QString serial;           // device/serial, or the disk's own serial file (NVMe, virtio)
    std::optional<bool> rotational;   // queue/rotational
};
DiskFacts ReadDiskFacts(const QString &diskFolder);

// queue/discard_max_bytes of the device (for a partition, of its disk):
// more than 0 when the device accepts discards; nullopt when not shown.
std::optional<qint64> DiscardMaxBytes(const QString &deviceFolder);

// A small sysfs attribute, trimmed; empty when it cannot be read.
QByteArray ReadSysFile(const QString &path, qint64 limit = 64);
