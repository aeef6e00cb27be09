/*
 * Follows a mount from its own block device down to the media at the bottom of the stack.
 * DescribeVolumeDevices fills in the mount's device and starts AddMedia, which appends what it
 * finds to one shared list. At a loop device, VolumeOfFile finds the mount that holds the backing
 * file, and AddMedia calls itself on that mount's device.
 */
#include "platform/VolumeDevices.h"

#include "platform/NameBytes.h"
#include "platform/OpenRetrying.h"

#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Loop devices on volumes on loop devices: far more than any real stack.
constexpr int kMaxDepth = 8;

const MountEntry *VolumeOfFile(const QList<MountEntry> &table, const QByteArray &path, const StorageFacts &facts)
{
    if (facts.placeOf) {
        // O_PATH needs no read permission on the file itself. The descriptor stays open until
        // placeOf has looked at it.
        const int fd = OpenRetrying(AT_FDCWD, path.constData(), O_PATH | O_CLOEXEC);
        if (fd >= 0) {
            const std::optional<DescriptorPlace> place = facts.placeOf(fd);
            ::close(fd);
            if (place) {
                if (const MountEntry *volume = MountOfPlace(table, *place))
                    return volume;
            }
        }
    }
    // A stand-in table (or a file that has gone): by the path's text.
    return MountHolding(table, NameText(path));
}

void AddMedia(const QList<MountEntry> &table, const QString &deviceFolder, const StorageFacts &facts,
              const QList<QByteArray> &through, int depth, QList<MediumBeneath> *media)
{
    // Depths 0 to 8 are read and a call at depth 9 adds nothing, which also ends a chain of loop
    // devices that leads back to itself.
    if (depth > kMaxDepth)
        return;
    ForEachDeviceBeneath(deviceFolder, [&](const DeviceBeneath &device) {
        MediumBeneath medium;
        medium.throughBackingFiles = through;
        medium.disk.name = device.name;
        switch (device.kind) {
        case DeviceBeneath::Disk:
            medium.disk = ReadDiskFacts(device.folder);
            break;
        case DeviceBeneath::RamDisk:
            medium.kind = MediumBeneath::RamDisk;
            medium.disk.devicePath = QStringLiteral("/dev/") + device.name;
            break;
        case DeviceBeneath::NetworkDisk:
            medium.kind = MediumBeneath::NetworkDisk;
            break;
        case DeviceBeneath::LoopBacking: {
            // A copy, so that the other devices on this level do not inherit this backing file.
            QList<QByteArray> deeper = through;
            deeper.append(device.backingFile);
            const MountEntry *holder = VolumeOfFile(table, device.backingFile, facts);
            const QString below = holder ? DeviceFolderOf(*holder, facts.sysRoot) : QString();
            if (!below.isEmpty()) {
                AddMedia(table, below, facts, deeper, depth + 1, media);
                // Leaves only the lambda, not the walk. The media found below stand for the loop
                // device, so it gets no entry of its own.
                return;
            }
            // No mount holds the file, or its mount has no device folder, as with tmpfs. The entry
            // still records the way that led here.
            medium.kind = MediumBeneath::Unknown;
            medium.throughBackingFiles = deeper;
            break;
        }
        }
        media->append(medium);
    });
}

} // namespace

VolumeDevices DescribeVolumeDevices(const QList<MountEntry> &table, const MountEntry &volume,
                                    const StorageFacts &facts)
{
    VolumeDevices devices;
    devices.source = volume.source;
    if (facts.sysRoot.isEmpty())
        return devices;
    const QString folder = DeviceFolderOf(volume, facts.sysRoot);
    if (folder.isEmpty())
        return devices;
    devices.deviceName = QFileInfo(folder).fileName();
    // Read from the mount's own device, which may refuse discards although the disk beneath
    // accepts them.
    devices.discardMaxBytes = DiscardMaxBytes(folder);
    AddMedia(table, folder, facts, {}, 0, &devices.media);
    return devices;
}
