// Reads a file's last pass back and compares it with what the pass wrote:
// the constant byte, or the random stream regenerated from the pass's fill
// value (the block generator's seed), from the first byte on.
//
// The read must come from the device, not from the page cache: the cache
// holds the pass's bytes whether or not the device kept them. So the
// descriptor the passes wrote through is switched to O_DIRECT for the read
// (into an aligned buffer, whole aligned blocks at aligned offsets); where
// the file system refuses O_DIRECT (EINVAL), or a direct read is refused
// for its alignment, the file is flushed, its cached pages are dropped
// (posix_fadvise POSIX_FADV_DONTNEED) and it is read plainly. The same
// descriptor is used because a second opening would break the write lease
// that watches the file for other writers; it is left with the status
// flags it had.
#ifndef PURGELIB_READ_BACK_H
#define PURGELIB_READ_BACK_H

#include <cstdint>

namespace purgelib {

enum class read_back_result {
    matched,
    // A byte differs, or the file ends before the pass's length.
    differed,
    // A read, the flush or the dropping of the cached pages failed, or the
    // descriptor may not read (error EACCES): nothing is known.
    failed,
};

struct read_back_outcome {
    read_back_result result = read_back_result::failed;
    int error = 0;  // errno of the failed call (failed only)
    // Every byte read bypassed the page cache with O_DIRECT; otherwise the
    // cached pages were dropped before the read (or there was nothing to
    // read).
    bool direct = false;
};

// fd must be open for reading; `length` is how far the pass wrote from
// offset 0, and `fill` the pass's fill value (0..255 a constant byte,
// above that the seed of a random pass).
read_back_outcome read_back_pass(int fd, int32_t fill, int64_t length);

}  // namespace purgelib

#endif
