#include "change_watch.h"

#include "sys_calls.h"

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

bool change_watch::block_written()
{
    if (!held_)
        return !changed_;
    // While a break is pending, F_GETLEASE tells what the lease is to become:
    // F_RDLCK when another program is opening the file for reading only,
    // F_UNLCK when it is opening it for writing or truncating it (or when the
    // break timed out and the kernel took the lease away).
    int now = sys.fcntl(fd_, F_GETLEASE, 0);
    if (now == F_WRLCK)
        return !changed_;
    release_lease();
    // The kernel counts an opener as a writer before it waits for the lease,
    // so a lease taken again at once tells the two apart: it is granted when
    // the opener gave up (a non-blocking open, such as another purge of the
    // same file, fails instead of waiting and never wrote a byte), refused
    // when it is getting the file. A reader is then let in and the lease
    // taken again at a later pass; a writer is a change.
    if (take_lease())
        return !changed_;
    watched_throughout_ = false;
    if (now != F_RDLCK)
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
    if (!block_written())
        return false;
    if (sys.fstat(fd_, &left_) != 0)
        return false;
    if (left_.st_size != expected_length_)
        changed_ = true;
    return !changed_;
}

bool change_watch::name_unchanged(const struct stat &now) const
{
    return now.st_dev == left_.st_dev && now.st_ino == left_.st_ino && now.st_size == left_.st_size &&
           same_time(now.st_mtim, left_.st_mtim) && same_time(now.st_ctim, left_.st_ctim);
}

}  // namespace purgelib
