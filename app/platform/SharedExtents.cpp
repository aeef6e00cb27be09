#include "platform/SharedExtents.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <vector>

int FiemapIoctl(int fd, struct fiemap *map)
{
    int rc;
    do {
        rc = ::ioctl(fd, FS_IOC_FIEMAP, map);
    } while (rc < 0 && errno == EINTR);
    return rc < 0 ? errno : 0;
}

bool FileSystemMayShareBlocks(int fd)
{
    // linux/magic.h; bcachefs and ocfs2 are not in every version of it.
    constexpr unsigned long kBtrfs = 0x9123683E;
    constexpr unsigned long kXfs = 0x58465342;
    constexpr unsigned long kOcfs2 = 0x7461636f;
    constexpr unsigned long kBcachefs = 0xca451a4e;
    struct statfs fs;
    int rc;
    do {
        rc = ::fstatfs(fd, &fs);
    } while (rc < 0 && errno == EINTR);
    if (rc != 0)
        return true;   // cannot tell: the map decides
    const unsigned long type = static_cast<unsigned long>(fs.f_type);
    return type == kBtrfs || type == kXfs || type == kOcfs2 || type == kBcachefs;
}

std::optional<bool> FileHasSharedExtents(int fd, const FiemapCall &call)
{
    // 64-bit words keep the extents aligned as the kernel writes them.
    const size_t bytes = sizeof(struct fiemap) + kFiemapExtentsPerCall * sizeof(struct fiemap_extent);
    std::vector<std::uint64_t> buffer((bytes + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    auto *map = reinterpret_cast<struct fiemap *>(buffer.data());

    std::uint64_t start = 0;
    bool synced = false;
    for (;;) {
        std::memset(buffer.data(), 0, buffer.size() * sizeof(std::uint64_t));
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_flags = synced ? FIEMAP_FLAG_SYNC : 0;
        map->fm_extent_count = kFiemapExtentsPerCall;
        if (call(fd, map) != 0)
            return std::nullopt;
        const unsigned mapped = map->fm_mapped_extents;
        if (mapped == 0)
            return false;
        if (mapped > kFiemapExtentsPerCall)
            return std::nullopt;   // not a map this buffer could hold
        bool askAgain = false;
        for (unsigned i = 0; i < mapped; ++i) {
            const struct fiemap_extent &extent = map->fm_extents[i];
            if (extent.fe_flags & FIEMAP_EXTENT_SHARED)
                return true;
            if ((extent.fe_flags & FIEMAP_EXTENT_DELALLOC) && !synced) {
                askAgain = true;
                break;
            }
        }
        if (askAgain) {
            synced = true;   // from the same place, with the file written out
            continue;
        }
        const struct fiemap_extent &last = map->fm_extents[mapped - 1];
        if (last.fe_flags & FIEMAP_EXTENT_LAST)
            return false;
        const std::uint64_t next = last.fe_logical + last.fe_length;
        // A map that does not move on would be asked forever.
        if (next <= start || next >= FIEMAP_MAX_OFFSET)
            return false;
        start = next;
    }
}
