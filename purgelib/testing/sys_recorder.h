// Test double for the engine's system-call table: records every open,
// write, flush, close and unlink (with the bytes written), every read at an
// offset, status-flag change (fcntl F_SETFL) and cache advice (fadvise),
// can pin the clock
// that seeds the purge calls, and can fail, cut short or interrupt any call.
// Installing a recorder swaps the table; destroying it puts the real one back.
// A purge call writes all its passes through one descriptor; a pass begins
// at the open for writing, and again wherever the writing returns to the
// first byte after a flushed block. Not for calls on several threads.
#ifndef PURGELIB_TESTING_SYS_RECORDER_H
#define PURGELIB_TESTING_SYS_RECORDER_H

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace purgelib::testing {

enum class call { open, write, flush, close, unlink, progress, pass_start, read, set_flags, advise };

struct sys_event {
    call kind = call::open;
    int fd = -1;
    int flags = 0;            // open, set_flags; the advice for advise
    int64_t offset = 0;       // write, read; bytes_done for progress
    int64_t size = 0;         // write, read (asked for); bytes_total for progress
    std::string path;         // open, unlink (the name alone for openat, unlinkat)
    int pass = 0;             // number of passes begun so far
    std::vector<unsigned char> data;  // write, when keep_data
};

// One pass as the file system saw it: the writes from its start to the next
// pass's start or the close.
struct pass_record {
    std::vector<int64_t> block_sizes;
    std::vector<unsigned char> bytes;  // the blocks in order, when kept
    bool contiguous_from_zero = true;  // each block starts where the last ended
    bool flushed_every_block = true;   // a flush follows every write, before the next
    bool closed = false;  // the descriptor it wrote through was closed
};

class sys_recorder {
public:
    sys_recorder();
    ~sys_recorder();
    sys_recorder(const sys_recorder &) = delete;
    sys_recorder &operator=(const sys_recorder &) = delete;

    // Decides before a call runs: return an errno value to make it fail,
    // or 0 to let it run.
    std::function<int(const sys_event &)> fail;
    // Largest number of bytes one write call accepts (0: all).
    int64_t write_chunk = 0;
    // Make the first attempt of every write and flush fail with EINTR.
    bool interrupt_first_attempt = false;
    bool forward_writes = true;
    bool forward_flushes = true;
    bool keep_data = true;
    std::optional<time_t> clock;

    std::vector<sys_event> events;

    std::vector<pass_record> passes() const;
    int count(call kind) const;
    int opens_for_writing() const;
    // Every descriptor the engine opened was closed again.
    bool all_closed() const;

    // A progress callback for qn_purge_file_progress; context is the recorder.
    static void record_progress(int64_t done, int64_t total, void *context);
};

}  // namespace purgelib::testing

#endif
