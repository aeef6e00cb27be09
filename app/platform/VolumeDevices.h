// What a volume stands on, for a record that must name the medium beneath
// a purge: the mount's own device, whether that device accepts discards, and
// the disks at the bottom of its stack with the model, serial and kind that
// sysfs shows for them. A loop device is followed through its backing file
// to the disks of the volume that holds that file. Facts sysfs does not show
// stay unset; nothing is guessed.
#pragma once

#include "platform/BlockDevices.h"
#include "platform/MountTable.h"
#include "platform/StorageAssessment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct MediumBeneath {
    enum Kind { Disk, RamDisk, NetworkDisk, Unknown };
    Kind kind = Disk;
    DiskFacts disk;            // Disk: its facts; otherwise the name only
    // The loop devices' backing files on the way down, outermost first.
    QList<QByteArray> throughBackingFiles;
};

struct VolumeDevices {
    QString source;            // as the mount table names it: "/dev/sda1", "server:/export", "tmpfs"
    QString deviceName;        // the kernel's name of the mount's device ("sda1", "dm-0"); empty when none
    std::optional<qint64> discardMaxBytes;   // of the mount's device
    QList<MediumBeneath> media;
};

// For one line of table, reading under facts.sysRoot (and facts.placeOf for
// the volumes of loop backing files).
VolumeDevices DescribeVolumeDevices(const QList<MountEntry> &table, const MountEntry &volume,
                                    const StorageFacts &facts);
