/*
 * Rewrites an open file once from offset 0: each block is written, flushed, shown to the watch and
 * only then counted as progress. The first failure ends the pass and leaves the later blocks
 * unwritten. Errno carries the cause to the caller, and is zeroed when the watch stops the pass,
 * since no system call is to blame then.
 */
#include "overwrite_pass.h"

#include "buffers.h"
#include "change_watch.h"
#include "generators.h"
#include "sys_calls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace purgelib {

namespace {

int64_t saturating_multiply(int64_t a, int64_t b)
{
    int64_t product;
    if (__builtin_mul_overflow(a, b, &product))
        return INT64_MAX;
    return product;
}

}  // namespace

int64_t pass_length(int64_t file_length, bool purge_slack, int32_t cluster_size)
{
    if (!purge_slack)
        return file_length;
    // The clamp turns a cluster size of -1 into 512. With clusters of 1000, 5001 bytes leave a
    // tail of 1, giving 5001 + 1000 - 1 = 6000; an empty file stays empty.
    int64_t cluster = std::clamp(cluster_size, min_cluster_size, max_cluster_size);
    int64_t tail = file_length % cluster;
    return tail == 0 ? file_length : file_length + cluster - tail;
}

int32_t overwrite_pass(int fd, int32_t fill, bool purge_slack, int32_t cluster_size,
                       pass_progress *progress, change_watch *watch, int64_t *written)
{
    // Each pass takes the length afresh: a pass with slack leaves the file
    // longer, and later passes cover what it raised.
    struct stat st;
    if (sys.fstat(fd, &st) != 0)
        return QN_PURGE_WRITE_FAILED;
    if (watch && !watch->pass_starts(st.st_size)) {
        errno = 0;
        return QN_PURGE_CHANGED;
    }

    // The block and the generator belong to this pass alone, so passes of
    // calls on other threads never touch them.
    block_buffer block;
    block_generator generator(static_cast<uint32_t>(fill));
    bool random = fill > 255;
    if (!random)
        std::memset(block.bytes, fill, block_size);

    int64_t remaining = pass_length(st.st_size, purge_slack, cluster_size);
    const int64_t length = remaining;
    if (progress)
        progress->bytes_total =
            progress->bytes_done + saturating_multiply(remaining, progress->passes_left);

    int64_t offset = 0;
    while (remaining > 0) {
        size_t length = static_cast<size_t>(std::min<int64_t>(remaining, block_size));
        // Refills the whole block even for a short last write: fill skips a tail below four bytes,
        // so a last block of 1 byte would repeat the first byte of the block before.
        if (random)
            generator.fill(block.bytes, block_size);
        if (!robust_pwrite_all(fd, block.bytes, length, offset))
            return QN_PURGE_WRITE_FAILED;
        if (robust_fdatasync(fd) != 0)
            return QN_PURGE_FLUSH_FAILED;
        offset += static_cast<int64_t>(length);
        remaining -= static_cast<int64_t>(length);
        // The offset is already past the block here, so the watch gets the end of what was
        // written.
        if (watch && !watch->block_written(offset)) {
            errno = 0;
            return QN_PURGE_CHANGED;
        }
        if (progress) {
            progress->bytes_done += static_cast<int64_t>(length);
            if (progress->callback)
                progress->callback(progress->bytes_done, progress->bytes_total,
                                   progress->context);
        }
    }
    if (watch)
        watch->pass_ends(length);
    if (written)
        *written = length;
    return QN_PURGE_OK;
}

}  // namespace purgelib
