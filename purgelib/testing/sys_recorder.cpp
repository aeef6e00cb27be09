/*
 * Swaps entries of the `sys` table for functions that log an event and then usually pass the call
 * on to `real_sys`. The table holds plain function pointers, so the hooks find their recorder
 * through the file-level `active`, which limits the program to one live recorder. File-level state
 * numbers the passes while calls arrive, and passes() later rebuilds a record of each pass from
 * the event list. A call that `fail` refuses returns its error and leaves no event; closes are not
 * offered to `fail`. Nothing here is locked, so hooked calls must not run concurrently.
 */
#include "sys_recorder.h"

#include "sys_calls.h"

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <stdexcept>

namespace purgelib::testing {

namespace {

// The hooks use this without a null check, which holds because they are installed only while a
// recorder lives.
sys_recorder *active = nullptr;
int passes_begun = 0;
bool pass_has_writes = false;
bool flushed_since_write = true;
bool pending_interrupt = false;

// The access mode is a field, not a single bit, hence the mask. O_RDWR | O_CLOEXEC starts a pass;
// O_RDWR | O_CREAT does not, so opens that may create a file stay out of the pass count.
bool is_open_for_writing(int flags) { return (flags & O_ACCMODE) != O_RDONLY && !(flags & O_CREAT); }

sys_event event_of(call kind)
{
    sys_event event;
    event.kind = kind;
    return event;
}

// Returns 0 to let the call go ahead, or the error number it should fail with. Without a `fail`
// function everything goes ahead.
int failure_for(const sys_event &event)
{
    return active->fail ? active->fail(event) : 0;
}

template <typename Open>
int recorded_open(const char *path, int flags, Open open)
{
    bool for_writing = is_open_for_writing(flags);
    sys_event event = event_of(call::open);
    event.flags = flags;
    event.path = path;
    // Carries the number of the pass this open would begin, so `fail` can pick out a particular
    // pass before it exists.
    event.pass = passes_begun + (for_writing ? 1 : 0);
    if (int err = failure_for(event)) {
        errno = err;
        return -1;
    }
    int fd = open();
    if (fd < 0)
        return fd;
    // The counter moves only after a successful open, so a failed one uses up no number. Clearing
    // `pass_has_writes` keeps the first write at offset 0 from starting a second pass.
    if (for_writing) {
        ++passes_begun;
        pass_has_writes = false;
        flushed_since_write = true;
    }
    event.fd = fd;
    active->events.push_back(event);
    return fd;
}

int rec_open(const char *path, int flags, mode_t mode)
{
    return recorded_open(path, flags, [&] { return real_sys.open(path, flags, mode); });
}

int rec_openat(int folder_fd, const char *name, int flags, mode_t mode)
{
    return recorded_open(name, flags, [&] { return real_sys.openat(folder_fd, name, flags, mode); });
}

// A write back at the first byte after a flushed block starts the next pass
// on the same descriptor; a retried first block does not.
void note_pass_start(int fd, off_t offset)
{
    // Write at 0, flush, write at 0 gives two passes; without the flush in between, the second
    // write is taken for a retry.
    if (offset == 0 && pass_has_writes && flushed_since_write) {
        ++passes_begun;
        sys_event event = event_of(call::pass_start);
        event.fd = fd;
        event.pass = passes_begun;
        active->events.push_back(event);
    }
    // Set even if the attempt is then interrupted or refused. The retry finds
    // `flushed_since_write` false and does not count the same pass twice.
    pass_has_writes = true;
    flushed_since_write = false;
}

bool interrupt_now()
{
    if (!active->interrupt_first_attempt)
        return false;
    // Attempts alternate between interrupted and let through, so a caller that retries sees one
    // EINTR before each success. Writes and flushes share this flag.
    pending_interrupt = !pending_interrupt;
    return pending_interrupt;
}

ssize_t rec_pwrite(int fd, const void *data, size_t size, off_t offset)
{
    note_pass_start(fd, offset);
    if (interrupt_now()) {
        errno = EINTR;
        return -1;
    }
    // Clipping forces partial writes: with a chunk of 1000, a 4096-byte block takes four writes of
    // 1000 and one of 96.
    if (active->write_chunk > 0 && static_cast<int64_t>(size) > active->write_chunk)
        size = static_cast<size_t>(active->write_chunk);
    sys_event event = event_of(call::write);
    event.fd = fd;
    event.offset = offset;
    event.size = static_cast<int64_t>(size);
    event.pass = passes_begun;
    if (int err = failure_for(event)) {
        errno = err;
        return -1;
    }
    // Without forwarding, the write claims full success and the file stays untouched.
    ssize_t n = active->forward_writes ? real_sys.pwrite(fd, data, size, offset)
                                       : static_cast<ssize_t>(size);
    if (n > 0) {
        // The log holds what was really written, which can be less than was asked for. A write
        // that returns 0 or an error leaves no event.
        event.size = n;
        if (active->keep_data) {
            auto bytes = static_cast<const unsigned char *>(data);
            event.data.assign(bytes, bytes + n);
        }
        active->events.push_back(std::move(event));
    }
    return n;
}

int rec_fdatasync(int fd)
{
    if (interrupt_now()) {
        errno = EINTR;
        return -1;
    }
    sys_event event = event_of(call::flush);
    event.fd = fd;
    event.pass = passes_begun;
    if (int err = failure_for(event)) {
        errno = err;
        return -1;
    }
    flushed_since_write = true;
    // Logged before the real flush runs, so an error from the system does not remove the event.
    active->events.push_back(event);
    return active->forward_flushes ? real_sys.fdatasync(fd) : 0;
}

ssize_t rec_pread(int fd, void *data, size_t size, off_t offset)
{
    sys_event event = event_of(call::read);
    event.fd = fd;
    event.offset = offset;
    // This is the size requested; the bytes actually read are not recorded.
    event.size = static_cast<int64_t>(size);
    event.pass = passes_begun;
    if (int err = failure_for(event)) {
        errno = err;
        return -1;
    }
    active->events.push_back(event);
    return real_sys.pread(fd, data, size, offset);
}

// Only the status flags are recorded: the lease calls of the watch go by
// unseen, as they always have.
int rec_fcntl(int fd, int cmd, int arg)
{
    if (cmd == F_SETFL) {
        sys_event event = event_of(call::set_flags);
        event.fd = fd;
        event.flags = arg;
        event.pass = passes_begun;
        if (int err = failure_for(event)) {
            errno = err;
            return -1;
        }
        active->events.push_back(event);
    }
    return real_sys.fcntl(fd, cmd, arg);
}

int rec_fadvise(int fd, off_t offset, off_t length, int advice)
{
    sys_event event = event_of(call::advise);
    event.fd = fd;
    event.offset = offset;
    event.size = length;
    event.flags = advice;
    event.pass = passes_begun;
    // Returns the error itself and leaves errno alone, as posix_fadvise does.
    if (int err = failure_for(event))
        return err;
    active->events.push_back(event);
    return real_sys.fadvise(fd, offset, length, advice);
}

int rec_close(int fd)
{
    sys_event event = event_of(call::close);
    event.fd = fd;
    event.pass = passes_begun;
    active->events.push_back(event);
    return real_sys.close(fd);
}

// The event is logged before the file is removed, so it also appears when the real call fails. For
// unlinkat the path is just the name relative to its folder.
template <typename Unlink>
int recorded_unlink(const char *path, Unlink unlink)
{
    sys_event event = event_of(call::unlink);
    event.path = path;
    event.pass = passes_begun;
    if (int err = failure_for(event)) {
        errno = err;
        return -1;
    }
    active->events.push_back(event);
    return unlink();
}

int rec_unlink(const char *path)
{
    return recorded_unlink(path, [&] { return real_sys.unlink(path); });
}

int rec_unlinkat(int folder_fd, const char *name, int flags)
{
    return recorded_unlink(name, [&] { return real_sys.unlinkat(folder_fd, name, flags); });
}

time_t rec_time(time_t *out)
{
    // A set `clock` freezes time at its value, which makes anything seeded from the time
    // repeatable.
    if (!active->clock)
        return real_sys.time(out);
    if (out)
        *out = *active->clock;
    return *active->clock;
}

}  // namespace

sys_recorder::sys_recorder()
{
    // Throws before touching any state, so the recorder already installed keeps working.
    if (active)
        throw std::logic_error("one sys_recorder at a time");
    active = this;
    passes_begun = 0;
    pass_has_writes = false;
    flushed_since_write = true;
    pending_interrupt = false;
    // Starting from the real table leaves fstat, fstatat and read going straight to the system,
    // unrecorded.
    sys = real_sys;
    sys.open = rec_open;
    sys.openat = rec_openat;
    sys.unlinkat = rec_unlinkat;
    sys.pwrite = rec_pwrite;
    sys.pread = rec_pread;
    sys.fcntl = rec_fcntl;
    sys.fadvise = rec_fadvise;
    sys.fdatasync = rec_fdatasync;
    sys.close = rec_close;
    sys.unlink = rec_unlink;
    sys.time = rec_time;
}

sys_recorder::~sys_recorder()
{
    // The table is restored first, so no hook is still installed when `active` becomes null.
    sys = real_sys;
    active = nullptr;
}

// Replays the events while following one writable descriptor at a time. An open for writing or a
// pass_start begins a record, and events on other descriptors are skipped.
std::vector<pass_record> sys_recorder::passes() const
{
    std::vector<pass_record> result;
    int open_fd = -1;
    size_t first_of_fd = 0;
    bool awaiting_flush = false;
    int64_t next_offset = 0;
    for (const sys_event &e : events) {
        bool opened = e.kind == call::open && is_open_for_writing(e.flags);
        if (opened || (e.kind == call::pass_start && e.fd == open_fd)) {
            if (opened) {
                open_fd = e.fd;
                // Remembers where this descriptor's passes begin, so that its close can mark each
                // of them and not just the last.
                first_of_fd = result.size();
            }
            result.emplace_back();
            awaiting_flush = false;
            next_offset = 0;
            continue;
        }
        if (result.empty() || e.fd != open_fd)
            continue;
        pass_record &pass = result.back();
        switch (e.kind) {
        case call::write:
            // Continuations of one block (partial writes) join that block.
            if (awaiting_flush && e.offset == next_offset) {
                // Writes of 1000 at 0 and 3096 at 1000 with no flush between them become one block
                // of 4096.
                pass.block_sizes.back() += e.size;
            } else {
                // A write that does not continue the unflushed one means that a block was left
                // without its flush.
                if (awaiting_flush)
                    pass.flushed_every_block = false;
                pass.block_sizes.push_back(e.size);
            }
            // `next_offset` survives flushes and returns to 0 only with a new pass, so a gap, a
            // step back or a first write beyond 0 clears the flag.
            if (e.offset != next_offset)
                pass.contiguous_from_zero = false;
            next_offset = e.offset + e.size;
            // Adds nothing unless `keep_data` was on while recording.
            pass.bytes.insert(pass.bytes.end(), e.data.begin(), e.data.end());
            awaiting_flush = true;
            break;
        case call::flush:
            awaiting_flush = false;
            break;
        case call::close:
            // The last block of a descriptor has no later write to expose a missing flush, so the
            // close checks it.
            if (awaiting_flush)
                pass.flushed_every_block = false;
            for (size_t i = first_of_fd; i < result.size(); ++i)
                result[i].closed = true;
            open_fd = -1;
            break;
        default:
            break;
        }
    }
    return result;
}

int sys_recorder::count(call kind) const
{
    int n = 0;
    for (const sys_event &e : events)
        n += e.kind == kind;
    return n;
}

int sys_recorder::opens_for_writing() const
{
    int n = 0;
    for (const sys_event &e : events)
        n += e.kind == call::open && is_open_for_writing(e.flags);
    return n;
}

// Replays opens and closes in order because the system reuses descriptor numbers. A close without
// a matching open, such as a second close of the same descriptor, gives false at once.
bool sys_recorder::all_closed() const
{
    std::multiset<int> open;
    for (const sys_event &e : events) {
        if (e.kind == call::open)
            open.insert(e.fd);
        else if (e.kind == call::close) {
            auto it = open.find(e.fd);
            if (it == open.end())
                return false;
            open.erase(it);
        }
    }
    return open.empty();
}

void sys_recorder::record_progress(int64_t done, int64_t total, void *context)
{
    // `context` must point to a sys_recorder. The event reuses `offset` for the amount done and
    // `size` for the total.
    auto *recorder = static_cast<sys_recorder *>(context);
    sys_event event = event_of(call::progress);
    event.offset = done;
    event.size = total;
    event.pass = passes_begun;
    recorder->events.push_back(event);
}

}  // namespace purgelib::testing
