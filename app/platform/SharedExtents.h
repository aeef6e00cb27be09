// Whether a file shares blocks with another file or a snapshot. A reflinked
// copy (cp --reflink, on xfs and btrfs) and a btrfs snapshot point at the
// very blocks of the file; overwriting it writes new blocks and leaves the
// old contents where the other file or the snapshot keeps them. The file
// system tells which extents are shared through FS_IOC_FIEMAP; the purge
// asks before it overwrites, so the report can say what stays behind.
//
// The map is asked for a page of extents at a time, so a file of any number
// of extents costs a bounded buffer, and the first shared extent ends the
// question. Extents the file system has not placed yet (delayed allocation)
// cannot be shared with anything; should any turn up, the map is asked again
// with FIEMAP_FLAG_SYNC, which writes them first, so the answer covers the
// whole file.
#pragma once

#include <functional>
#include <optional>

struct fiemap;

// One FS_IOC_FIEMAP call: 0, or the errno it failed with.
using FiemapCall = std::function<int(int fd, struct fiemap *map)>;

// The real ioctl, retried on EINTR.
int FiemapIoctl(int fd, struct fiemap *map);

// Whether the file system of fd can share blocks between files at all
// (btrfs, xfs, ocfs2, bcachefs: fstatfs). Elsewhere the map is not asked:
// on ext4 it would only cost time, and its FIEMAP_FLAG_SYNC would write out
// a file just written before the purge overwrites it.
bool FileSystemMayShareBlocks(int fd);

// fd: the file, opened for anything but O_PATH (an O_PATH descriptor cannot
// be asked). nullopt when the file system cannot tell (tmpfs, network file
// systems, an error).
std::optional<bool> FileHasSharedExtents(int fd, const FiemapCall &call = FiemapIoctl);

// Extents asked for at once.
inline constexpr unsigned kFiemapExtentsPerCall = 128;
