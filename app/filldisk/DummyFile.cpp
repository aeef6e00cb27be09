#include "filldisk/DummyFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

int RealOpen(const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t RealWrite(int fd, const void *data, size_t bytes) { return ::write(fd, data, bytes); }
int RealSyncRange(int fd, off64_t offset, off64_t bytes, unsigned int flags)
{
    return ::sync_file_range(fd, offset, bytes, flags);
}
int RealFdatasync(int fd) { return ::fdatasync(fd); }
int RealSyncfs(int fd) { return ::syncfs(fd); }
int RealClose(int fd) { return ::close(fd); }

bool CannotSyncRanges(int error)
{
    return error == ENOSYS || error == EINVAL || error == ESPIPE || error == EOPNOTSUPP;
}

// Hands the written part of the file to the disk window by window: starts
// the writeback of the window just completed and waits for the one before
// it. So at most two windows wait in memory, the progress counts what the
// disk has taken, and the final fdatasync has little left to do.
class SyncWindows {
public:
    SyncWindows(const DummyFileCalls &calls, qint64 window)
        : calls_(calls), window_(window) {}

    // 0, or the errno of a failure that must end the fill.
    int After(int fd, qint64 written)
    {
        fd_ = fd;
        if (window_ <= 0 || written - started_ < window_)
            return 0;
        if (Call(started_, written - started_, SYNC_FILE_RANGE_WRITE) != 0)
            return Failure();
        if (started_ > waited_
            && Call(waited_, started_ - waited_,
                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
            return Failure();
        waited_ = started_;
        started_ = written;
        return 0;
    }

private:
    int Call(qint64 offset, qint64 bytes, unsigned int flags)
    {
        return calls_.syncRange(fd_, offset, bytes, flags);
    }

    int Failure()
    {
        const int error = errno;
        if (CannotSyncRanges(error)) {
            window_ = 0;   // the final fdatasync alone will do
            return 0;
        }
        if (error == EINTR)
            return 0;      // the next window, or the final fdatasync, covers it
        return error;
    }

    int fd_ = -1;
    const DummyFileCalls &calls_;
    qint64 window_;
    qint64 started_ = 0;   // writeback started up to here
    qint64 waited_ = 0;    // on the disk up to here
};

// Writes on from *written until the volume refuses even one block; 0, or
// the errno of a failure.
int WriteUntilFull(int fd, std::vector<char> &buffer, DummyBlockSource &source, const DummyFileCalls &calls,
                   SyncWindows &windows, DummyFileProgress *progress, qint64 *written)
{
    qint64 chunk = DummyWriteSize;
    for (;;) {
        const qint64 at = *written % DummyWriteSize;
        const ssize_t n = calls.write(fd, buffer.data() + at, size_t(std::min(chunk, DummyWriteSize - at)));
        if (n > 0) {
            *written += n;
            progress->bytesWritten.store(*written, std::memory_order_relaxed);
            // No write crosses the buffer's end, so a write that reaches it
            // has used it up; the next buffer's blocks are new, or a file
            // system that shares equal extents would store the fill once.
            if (*written % DummyWriteSize == 0)
                source.Fill(buffer.data(), DummyWriteSize);
            if (const int error = windows.After(fd, *written))
                return error;
            continue;
        }
        const int failure = n < 0 ? errno : ENOSPC;   // a write that takes nothing: no room
        if (failure == EINTR)
            continue;
        if (failure != ENOSPC)
            return failure;
        // The volume may still take a smaller piece than the one refused.
        if (chunk <= DummyBlockSize)
            return 0;
        chunk /= 2;
    }
}

// Room a file system holds while a file is being written comes back only
// later: ext4 counts blocks its delayed allocation may need for the extent
// tree until the data is placed, and frees a tree block it stopped needing
// when its journal commits. So after each round the file is flushed and the
// journal committed, and the fill goes on into what came back, until a
// round takes nothing.
constexpr int kMaxRounds = 8;


} // namespace

QByteArray DummyBlockLabel()
{
    return QByteArrayLiteral("512 bytes");
}

bool LooksLikeDummyFile(const QByteArray &head)
{
    // Two labels a block apart: one alone may open any text.
    const QByteArray label = DummyBlockLabel();
    if (head.size() < DummyBlockSize + label.size())
        return false;
    for (qsizetype at = 0; at < head.size(); at += DummyBlockSize) {
        const QByteArray part = head.mid(at, label.size());
        if (part != label.left(part.size()))
            return false;
    }
    return true;
}

DummyBlockSource::DummyBlockSource()
{
    std::random_device device;
    quint64 seed = 0;
    for (int i = 0; i < 2; ++i)
        seed = (seed << 32) ^ device();
    *this = DummyBlockSource(seed);
}

DummyBlockSource::DummyBlockSource(quint64 seed)
{
    // splitmix64 spreads one seed over the four words; xoshiro must not
    // start from all zeros, which splitmix64 never gives for all four.
    for (quint64 &word : state_) {
        seed += 0x9e3779b97f4a7c15ULL;
        quint64 z = seed;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        word = z ^ (z >> 31);
    }
}

quint64 DummyBlockSource::Next()
{
    const auto rotl = [](quint64 x, int k) { return (x << k) | (x >> (64 - k)); };
    const quint64 result = rotl(state_[1] * 5, 7) * 9;
    const quint64 t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

void DummyBlockSource::Fill(char *buffer, qint64 bytes)
{
    qint64 at = 0;
    for (; at + 8 <= bytes; at += 8) {
        const quint64 word = Next();
        std::memcpy(buffer + at, &word, 8);
    }
    if (at < bytes) {
        const quint64 word = Next();
        std::memcpy(buffer + at, &word, size_t(bytes - at));
    }
    const QByteArray label = DummyBlockLabel();
    for (at = 0; at < bytes; at += DummyBlockSize)
        std::memcpy(buffer + at, label.constData(), size_t(std::min<qint64>(label.size(), bytes - at)));
}

DummyFileCalls RealDummyFileCalls()
{
    return {RealOpen, RealWrite, RealSyncRange, RealFdatasync, RealSyncfs, RealClose};
}

DummyFileOutcome WriteDummyBlocks(const QByteArray &path, DummyFileProgress *progress,
                                  const DummyFileCalls &calls, const DummyFileOptions &options)
{
    DummyFileOutcome outcome;
    // A new file only: a name taken since it was chosen, or a link put in
    // its place, must not be written through.
    int fd;
    do {
        fd = calls.open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        outcome.error = errno;
        return outcome;
    }
    outcome.created = true;

    // The buffer holds whole blocks and stands for the file's bytes from a
    // multiple of its size on, so a write cut short anywhere goes on with
    // the right byte and every block keeps its label in place.
    DummyBlockSource source;
    std::vector<char> buffer(DummyWriteSize);
    source.Fill(buffer.data(), DummyWriteSize);

    SyncWindows windows(calls, options.syncWindowBytes);
    qint64 written = 0;
    int error = 0;
    for (int round = 0; round < kMaxRounds; ++round) {
        const qint64 before = written;
        progress->flushing.store(false, std::memory_order_relaxed);
        error = WriteUntilFull(fd, buffer, source, calls, windows, progress, &written);
        if (error == 0 && round > 0 && written == before)
            break;
        // Also after a failure: what was written stays, and should be on the disk.
        progress->flushing.store(true, std::memory_order_relaxed);
        int synced;
        do {
            synced = calls.fdatasync(fd);
        } while (synced != 0 && errno == EINTR);
        if (synced != 0 && error == 0)
            error = errno;
        if (error != 0)
            break;
        // Only a way to more room: a failure here takes nothing from the
        // file, whose own flush has succeeded.
        calls.syncfs(fd);
    }
    progress->flushing.store(true, std::memory_order_relaxed);
    outcome.bytesWritten = written;

    // On Linux the descriptor is gone after close even when it reports
    // EINTR, so that is no failure and is never retried.
    if (calls.close(fd) != 0 && errno != EINTR && error == 0)
        error = errno;

    outcome.error = error;
    return outcome;
}
