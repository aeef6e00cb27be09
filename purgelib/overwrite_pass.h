// One overwrite pass over a file the purge call holds open: rewrite it from
// its first byte in 16384-byte blocks of one fill (a constant byte, or block
// generator output seeded with the fill value), forcing every block to the
// disk before the next. The pass neither opens nor closes the file; every
// pass of a call writes through the same descriptor.
#ifndef PURGELIB_OVERWRITE_PASS_H
#define PURGELIB_OVERWRITE_PASS_H

#include "purgelib.h"

#include <cstdint>

namespace purgelib {

class change_watch;

// Counts bytes over all passes of one purge call for the progress callback.
struct pass_progress {
    qn_progress_fn callback = nullptr;
    void *context = nullptr;
    int64_t bytes_done = 0;
    int64_t bytes_total = 0;
    // Passes still to run, this one included; each pass sets the total from
    // its own length, so the figure stays right if the file changes size.
    int64_t passes_left = 0;
};

constexpr int32_t min_cluster_size = 512;
constexpr int32_t max_cluster_size = 32768;

// The length a pass writes: the file's length, raised to the end of its last
// cluster when slack is purged.
int64_t pass_length(int64_t file_length, bool purge_slack, int32_t cluster_size);

// Returns 0, -3 (a write failed, or the file's length could not be had) or
// -7 (a flush failed), with errno of the failed call; or, with a watch,
// QN_PURGE_CHANGED when it saw another writer (errno 0). `progress` and
// `watch` may be null; `written` (may be null) receives the length the pass
// wrote from offset 0 when it succeeds.
int32_t overwrite_pass(int fd, int32_t fill, bool purge_slack, int32_t cluster_size,
                       pass_progress *progress, change_watch *watch = nullptr,
                       int64_t *written = nullptr);

}  // namespace purgelib

#endif
