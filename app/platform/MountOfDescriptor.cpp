/*
 * Finds the mount table line that belongs to an open descriptor. PlaceOfDescriptor gathers what
 * the kernel tells, MountOfPlace matches that with a table already read, and the remaining
 * functions join the two and return copies or single fields. The descriptor's path is looked up
 * only when there is no mount id, as the matching needs it only then.
 */
#include "platform/MountOfDescriptor.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A prefix counts only when it ends at a slash: "/mnt/vol" holds "/mnt/vol/x" but not "/mnt/volx".
// The root is handled apart because its own slash is already the last byte, and in "/etc" the byte
// after it is "e".
bool HoldsPath(const QByteArray &mountPoint, const QByteArray &path)
{
    if (mountPoint == "/")
        return path.startsWith('/');
    return path == mountPoint
        || (path.size() > mountPoint.size() && path.startsWith(mountPoint) && path.at(mountPoint.size()) == '/');
}

// The deepest of the entries that hold path, the later of two on one point.
const MountEntry *DeepestHolding(const QList<const MountEntry *> &entries, const QByteArray &path)
{
    const MountEntry *best = nullptr;
    for (const MountEntry *entry : entries) {
        if (!HoldsPath(entry->mountPointBytes, path))
            continue;
        // All candidates are prefixes of one path, so the longer is the deeper and equal length
        // means the same point. With >= the later line wins there.
        if (!best || entry->mountPointBytes.size() >= best->mountPointBytes.size())
            best = entry;
    }
    return best;
}

// The kernel's path of fd; nullopt when it has none to give (a path too
// long for the link, or no /proc).
std::optional<QByteArray> PathOfDescriptor(int fd)
{
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    QByteArray buffer(PATH_MAX + 1, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), buffer.data(), size_t(buffer.size()));
    // readlink cuts a long path without an error, so a full buffer counts as cut. Descriptors
    // without a path, such as "pipe:[123]", fail the test for the leading slash.
    if (length <= 0 || length >= buffer.size() || buffer.at(0) != '/')
        return std::nullopt;
    buffer.truncate(length);
    return buffer;
}

} // namespace

std::optional<DescriptorPlace> PlaceOfDescriptor(int fd, int *error)
{
    DescriptorPlace place;
    struct statx stx;
    // With AT_EMPTY_PATH and an empty name, statx examines fd itself.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &stx) == 0) {
        place.device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
        // An older kernel succeeds without filling the id, so only the mask shows whether it is
        // there.
        if (stx.stx_mask & STATX_MNT_ID)
            place.mountId = stx.stx_mnt_id;
    } else {
        // A kernel before statx, or a sandbox that refuses it.
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            if (error)
                *error = errno;
            return std::nullopt;
        }
        place.device = quint64(st.st_dev);
    }
    if (!place.mountId)
        place.path = PathOfDescriptor(fd);
    return place;
}

// The result points into table and is valid only while that list lives unchanged.
const MountEntry *MountOfPlace(const QList<MountEntry> &table, const DescriptorPlace &place)
{
    if (place.mountId) {
        for (const MountEntry &entry : table) {
            if (entry.mountId == *place.mountId)
                return &entry;
        }
        return nullptr;
    }
    QList<const MountEntry *> onDevice, all;
    for (const MountEntry &entry : table) {
        all.append(&entry);
        // Both sides are built as makedev builds them, so the numbers compare directly.
        if (makedev(entry.major, entry.minor) == place.device)
            onDevice.append(&entry);
    }
    if (!onDevice.isEmpty()) {
        if (place.path) {
            if (const MountEntry *found = DeepestHolding(onDevice, *place.path))
                return found;
        }
        // Without a path the lines of one device differ only in where the
        // volume shows, not in what it is.
        return onDevice.constLast();
    }
    return place.path ? DeepestHolding(all, *place.path) : nullptr;
}

std::optional<MountEntry> MountEntryOfDescriptor(int fd, int *error, const QString &procRoot)
{
    const std::optional<DescriptorPlace> place = PlaceOfDescriptor(fd, error);
    if (!place)
        return std::nullopt;
    const std::optional<QList<MountEntry>> table = ReadMountTable(error, procRoot);
    if (!table)
        return std::nullopt;
    // Copied out, because the table ends with this function.
    if (const MountEntry *entry = MountOfPlace(*table, *place))
        return *entry;
    if (error)
        *error = ENOENT;
    return std::nullopt;
}

std::optional<quint64> MountIdOfDescriptor(int fd, int *error, const QString &procRoot)
{
    const std::optional<DescriptorPlace> place = PlaceOfDescriptor(fd, error);
    if (!place)
        return std::nullopt;
    // With the kernel's id the table is not read at all, so procRoot plays no part.
    if (place->mountId)
        return place->mountId;
    const std::optional<QList<MountEntry>> table = ReadMountTable(error, procRoot);
    if (!table)
        return std::nullopt;
    if (const MountEntry *entry = MountOfPlace(*table, *place))
        return entry->mountId;
    if (error)
        *error = ENOENT;
    return std::nullopt;
}

// The table is needed even when the kernel gives a mount id, as the type is taken from the line.
std::optional<QString> FileSystemTypeOfDescriptor(int fd, int *error, const QString &procRoot)
{
    const std::optional<MountEntry> entry = MountEntryOfDescriptor(fd, error, procRoot);
    if (!entry)
        return std::nullopt;
    return entry->fsType;
}
