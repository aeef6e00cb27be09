// Watches a file under purge for other writers. A pass only overwrites what
// is there, so a program that appends to the file, truncates it (its blocks
// freed with their old contents, the file grown again onto new ones) or
// writes into it after the last pass leaves contents on the disk that the
// purge never reached; such a file must not be deleted as if it were purged.
//
// Two means, both on the descriptor the purge writes through:
// - a write lease (F_SETLEASE F_WRLCK), where the kernel grants one: it is
//   granted only while nobody else has the file open, and it is broken the
//   moment another program opens the file or truncates it. The engine polls
//   F_GETLEASE after every block (a system call beside a flush) instead of
//   taking the break signal, which would belong to the host program; the
//   signal is turned off. A break towards F_UNLCK (an opening for writing, a
//   truncation) is a change. A break towards F_RDLCK (someone only reads) is
//   not: the lease is let go at once, so the reader is not kept waiting, and
//   taken again at the next pass if the file is free by then. An opener
//   that gave up instead of waiting (a non-blocking open: another purge of
//   the same file) got nothing, and the lease is simply taken again.
// - in every case the length and times: after every block the length must
//   be the pass's starting length or the block's end, whichever is longer
//   (so a truncation shows although the pass grows the file back), each pass
//   must find the length the last one left, and after the last pass the
//   descriptor's length and times and the name's device, inode, length and
//   times must still be what the last block left.
#ifndef PURGELIB_CHANGE_WATCH_H
#define PURGELIB_CHANGE_WATCH_H

#include <cstdint>
#include <ctime>
#include <sys/stat.h>

namespace purgelib {

class change_watch {
public:
    // fd is open for writing; opened is its fstat at the opening.
    change_watch(int fd, const struct stat &opened);
    ~change_watch();
    change_watch(const change_watch &) = delete;
    change_watch &operator=(const change_watch &) = delete;

    // At the start of a pass, with the length the pass found: false when it
    // is not the length the file had when the last pass ended.
    bool pass_starts(int64_t length);
    // After every block, with the offset it ended at: false when the length
    // is not what the pass has made it, or another program opened the file
    // for writing or truncated it since the lease was taken.
    bool block_written(int64_t written_to);
    // At the end of a pass, with the length it wrote up to.
    void pass_ends(int64_t written);

    // After the last pass: the descriptor's state against what the passes
    // left. False (errno 0) for a change, false with errno set when fstat
    // failed. Records the state that name_unchanged compares.
    bool left_as_written();
    // The name, looked at again just before it is deleted (or when the call
    // ends without deletion), must still lead to the file as it was left.
    bool name_unchanged(const struct stat &now) const;

    bool changed() const { return changed_; }
    // The lease was held from the opening through the last block.
    bool lease_held_throughout() const { return held_ && watched_throughout_; }

private:
    bool take_lease();
    void release_lease();

    int fd_;
    int64_t expected_length_;
    bool held_ = false;
    bool watched_throughout_ = true;
    bool changed_ = false;
    time_t last_look_ = 0;  // when the lease was last seen unbroken
    struct stat left_ {};
};

}  // namespace purgelib

#endif
