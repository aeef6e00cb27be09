#include "sys_recorder.h"

#include "sys_calls.h"

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <stdexcept>

namespace purgelib::testing {

namespace {

sys_recorder *active = nullptr;
int write_opens = 0;
bool pending_interrupt = false;

sys_event event_of(call kind)
{
    sys_event event;
    event.kind = kind;
    return event;
}

int failure_for(const sys_event &event)
{
    return active->fail ? active->fail(event) : 0;
}

int rec_open(const char *path, int flags, mode_t mode)
{
    bool for_writing = (flags & O_ACCMODE) != O_RDONLY && !(flags & O_CREAT);
    sys_event event = event_of(call::open);
    event.flags = flags;
    event.path = path;
    event.pass = write_opens + (for_writing ? 1 : 0);
    if (int err = failure_for(event)) {
        errno = err;
        return -1;
    }
    int fd = real_sys.open(path, flags, mode);
    if (fd < 0)
        return fd;
    if (for_writing)
        ++write_opens;
    event.fd = fd;
    active->events.push_back(event);
    return fd;
}

bool interrupt_now()
{
    if (!active->interrupt_first_attempt)
        return false;
    pending_interrupt = !pending_interrupt;
    return pending_interrupt;
}

ssize_t rec_pwrite(int fd, const void *data, size_t size, off_t offset)
{
    if (interrupt_now()) {
        errno = EINTR;
        return -1;
    }
    if (active->write_chunk > 0 && static_cast<int64_t>(size) > active->write_chunk)
        size = static_cast<size_t>(active->write_chunk);
    sys_event event = event_of(call::write);
    event.fd = fd;
    event.offset = offset;
    event.size = static_cast<int64_t>(size);
    event.pass = write_opens;
    if (int err = failure_for(event)) {
        errno = err;
        return -1;
    }
    ssize_t n = active->forward_writes ? real_sys.pwrite(fd, data, size, offset)
                                       : static_cast<ssize_t>(size);
    if (n > 0) {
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
    event.pass = write_opens;
    if (int err = failure_for(event)) {
        errno = err;
        return -1;
    }
    active->events.push_back(event);
    return active->forward_flushes ? real_sys.fdatasync(fd) : 0;
}

int rec_close(int fd)
{
    sys_event event = event_of(call::close);
    event.fd = fd;
    event.pass = write_opens;
    active->events.push_back(event);
    return real_sys.close(fd);
}

int rec_unlink(const char *path)
{
    sys_event event = event_of(call::unlink);
    event.path = path;
    event.pass = write_opens;
    if (int err = failure_for(event)) {
        errno = err;
        return -1;
    }
    active->events.push_back(event);
    return real_sys.unlink(path);
}

time_t rec_time(time_t *out)
{
    if (!active->clock)
        return real_sys.time(out);
    if (out)
        *out = *active->clock;
    return *active->clock;
}

}  // namespace

sys_recorder::sys_recorder()
{
    if (active)
        throw std::logic_error("one sys_recorder at a time");
    active = this;
    write_opens = 0;
    pending_interrupt = false;
    sys = real_sys;
    sys.open = rec_open;
    sys.pwrite = rec_pwrite;
    sys.fdatasync = rec_fdatasync;
    sys.close = rec_close;
    sys.unlink = rec_unlink;
    sys.time = rec_time;
}

sys_recorder::~sys_recorder()
{
    sys = real_sys;
    active = nullptr;
}

std::vector<pass_record> sys_recorder::passes() const
{
    std::vector<pass_record> result;
    int open_fd = -1;
    bool awaiting_flush = false;
    int64_t next_offset = 0;
    for (const sys_event &e : events) {
        if (e.kind == call::open && (e.flags & O_ACCMODE) != O_RDONLY && !(e.flags & O_CREAT)) {
            result.emplace_back();
            open_fd = e.fd;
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
                pass.block_sizes.back() += e.size;
            } else {
                if (awaiting_flush)
                    pass.flushed_every_block = false;
                pass.block_sizes.push_back(e.size);
            }
            if (e.offset != next_offset)
                pass.contiguous_from_zero = false;
            next_offset = e.offset + e.size;
            pass.bytes.insert(pass.bytes.end(), e.data.begin(), e.data.end());
            awaiting_flush = true;
            break;
        case call::flush:
            awaiting_flush = false;
            break;
        case call::close:
            if (awaiting_flush)
                pass.flushed_every_block = false;
            pass.closed = true;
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
    auto *recorder = static_cast<sys_recorder *>(context);
    sys_event event = event_of(call::progress);
    event.offset = done;
    event.size = total;
    event.pass = write_opens;
    recorder->events.push_back(event);
}

}  // namespace purgelib::testing
