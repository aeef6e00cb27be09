#include "change_watch.h"

#include "sys_calls.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>

namespace purgelib {

namespace {

bool same_time(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

change_watch::change_watch(int fd, const struct stat &opened)
    : fd_(fd), expected_length_(opened.st_size)
{
    if (!take_lease())
        watched_throughout_ = false;
}

change_watch::~change_watch()
{
    // Closing the descriptor ends the lease too; letting it go here keeps a
    // waiting opener from waiting for the deletion and the close.
    release_lease();
}

bool change_watch::take_lease()
{
    // A break signals the lease's owner, SIGIO by default, which would end a
    // host that does not expect it. The break is polled instead: the signal
    // goes to nobody once the owner is cleared, and until then (between the
    // two calls) it is SIGURG, which is ignored unless a program asks for it.
    if (sys.fcntl(fd_, F_SETSIG, SIGURG) != 0)
        return false;
    if (sys.fcntl(fd_, F_SETLEASE, F_WRLCK) != 0)
        return false;
    if (sys.fcntl(fd_, F_SETOWN, 0) != 0) {
        sys.fcntl(fd_, F_SETLEASE, F_UNLCK);
        return false;
    }
    held_ = true;
    last_look_ = sys.time(nullptr);
    return true;
}

void change_watch::release_lease()
{
    if (!held_)
        return;
    sys.fcntl(fd_, F_SETLEASE, F_UNLCK);
    held_ = false;
}

bool change_watch::pass_starts(int64_t length)
{
    if (length != expected_length_)
        changed_ = true;
    // A reader made us let the lease go; once it has closed the file the
    // lease can watch the remaining passes.
    if (!changed_ && !held_)
        take_lease();
    return !changed_;
}

bool change_watch::block_written(int64_t written_to)
{
    // What this block left, before anything else runs (the caller's progress
    // callback among others): the times another write would change, and the
    // length, which is the pass's starting length or the end of this block,
    // whichever is longer. A truncation shows here even though the rest of
    // the pass would grow the file back to its length (onto new blocks,
    // while the freed ones keep their contents).
    if (sys.fstat(fd_, &left_) == 0 && left_.st_size != std::max(expected_length_, written_to))
        changed_ = true;
    if (!held_)
        return !changed_;
    // While a break is pending, F_GETLEASE tells what the lease is to become:
    // F_RDLCK when another program is opening the file for reading only,
    // F_UNLCK when it is opening it for writing or truncating it (or when the
    // break timed out and the kernel took the lease away).
    int now = sys.fcntl(fd_, F_GETLEASE, 0);
    time_t seen_at = sys.time(nullptr);
    if (now == F_WRLCK) {
        last_look_ = seen_at;
        return !changed_;
    }
    // The kernel counts an opener before it waits for the lease, so asking
    // for the lease again (which changes nothing of the pending break) is
    // refused while the opener waits, and granted when it gave up: a
    // non-blocking open, such as another purge of the same file, fails
    // instead of waiting and never wrote a byte. The lease is then let go
    // and taken again, which ends the break. Only a break seen within a
    // second of the last look can be one the opener is still waiting on:
    // later, the kernel may have let it in (the lease break time can be set
    // that short).
    bool opener_waiting = sys.fcntl(fd_, F_SETLEASE, F_WRLCK) != 0;
    bool in_time = seen_at - last_look_ <= 1;
    release_lease();
    if (!opener_waiting && in_time && take_lease())
        return !changed_;
    // A reader is let in (the lease is taken again at a later pass); a
    // writer is a change.
    watched_throughout_ = false;
    if (now != F_RDLCK || !in_time)
        changed_ = true;
    return !changed_;
}

void change_watch::pass_ends(int64_t written)
{
    // Writing past the end made the file that long; a shorter pass (none
    // shorter than the file) leaves the length as it found it.
    if (written > expected_length_)
        expected_length_ = written;
}

bool change_watch::left_as_written()
{
    errno = 0;
    struct stat written = left_;
    if (!block_written(0))
        return false;
    if (sys.fstat(fd_, &left_) != 0)
        return false;
    // A pass of an empty file writes no block and leaves nothing to compare
    // but the length.
    bool any_block = written.st_ino != 0;
    if (left_.st_size != expected_length_ ||
        (any_block && (!same_time(left_.st_mtim, written.st_mtim) ||
                       !same_time(left_.st_ctim, written.st_ctim))))
        changed_ = true;
    return !changed_;
}

bool change_watch::name_unchanged(const struct stat &now) const
{
    return now.st_dev == left_.st_dev && now.st_ino == left_.st_ino && now.st_size == left_.st_size &&
           same_time(now.st_mtim, left_.st_mtim) && same_time(now.st_ctim, left_.st_ctim);
}

}  // namespace purgelib
