// Writes the dummy file of Fill disk: 512-byte blocks, each reading "512
// bytes" followed by 503 pseudo-random bytes, one after another, until the
// volume has no room left. The random part is what makes the fill fill: a
// volume that compresses what it stores (btrfs with compress=zstd) kept
// blocks of spaces in a thirty-second of their size, so a fill of spaces
// wrote many times the free space and overwrote only a sliver of it. Each
// block still opens with its label, which tells a dummy file left by an
// earlier fill from a user's file of the same name.
// No window here: the command runs this on a worker thread and watches the
// progress counters, so the window keeps painting through a fill that can
// last an hour.
//
// The blocks go out through a large buffer (1 MiB per write) and, once the
// volume refuses a write, through ever smaller writes down to one block, so
// the file ends within one block of full. Written data is pushed towards the
// disk as the fill goes (so the progress shown is the disk's, not the page
// cache's), and an fdatasync at the end makes sure every block is allocated
// on the disk before the user purges the file. Room the file system gives
// back once the data is placed and its journal committed (blocks held for
// its own bookkeeping during the fill) is filled too, one more round with
// its own fdatasync at a time, until a round takes nothing. The file is created new
// (never an existing file, never through a link) and is kept whatever
// happens: what was written stays as the dummy file.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <sys/types.h>

inline constexpr int DummyBlockSize = 512;
inline constexpr qint64 DummyWriteSize = qint64(1) << 20;

// What every block of a dummy file opens with.
QByteArray DummyBlockLabel();

// Whether head (a file's first bytes) is the start of a dummy file: at
// least two blocks' labels, each block of head opening with the label as far
// as head goes. A dummy file of any earlier fill passes, whatever followed
// its labels; a text that merely begins "512 bytes" does not.
bool LooksLikeDummyFile(const QByteArray &head);

// Fills buffer (a whole number of blocks) with fresh blocks. xoshiro256**:
// fast enough that the disk, never the generator, sets the pace, and
// nothing a compressor can shrink. Not for secrets; nothing here is one.
class DummyBlockSource {
public:
    DummyBlockSource();                        // seeded by the system
    explicit DummyBlockSource(quint64 seed);   // repeatable, for tests
    void Fill(char *buffer, qint64 bytes);

private:
    quint64 Next();
    quint64 state_[4];
};

// The system calls of a fill, replaceable so tests can make a volume fill
// up, fail or interrupt at any point.
struct DummyFileCalls {
    int (*open)(const char *path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void *data, size_t bytes);
    // sync_file_range(2); a failure with ENOSYS, EINVAL or ESPIPE means the
    // file system cannot do it, and the fill goes on without.
    int (*syncRange)(int fd, off64_t offset, off64_t bytes, unsigned int flags);
    int (*fdatasync)(int fd);
    // syncfs(2): commits the file system's journal, which is when blocks it
    // freed meanwhile (an extent-tree block it no longer needs) can be had.
    int (*syncfs)(int fd);
    int (*close)(int fd);
};

DummyFileCalls RealDummyFileCalls();

// Shared between the writing thread and the one that shows the progress.
struct DummyFileProgress {
    std::atomic<qint64> bytesWritten{0};
    std::atomic<bool> flushing{false};   // the volume took no more; an fdatasync runs
};

struct DummyFileOutcome {
    qint64 bytesWritten = 0;
    // The errno of the failure that ended the fill, 0 when it ended because
    // the volume was full. ENOSPC from the final fdatasync is a failure: the
    // blocks were not all placed on the disk.
    int error = 0;
    bool created = false;   // the file exists (and stays)
};

struct DummyFileOptions {
    // Written data is handed to the disk in windows of this size, waiting for
    // the one before; 0 leaves everything to the final fdatasync.
    qint64 syncWindowBytes = qint64(32) << 20;
};

// Creates the file at path (in the file system's bytes) and fills the volume.
DummyFileOutcome WriteDummyBlocks(const QByteArray &path, DummyFileProgress *progress,
                                const DummyFileCalls &calls = RealDummyFileCalls(),
                                const DummyFileOptions &options = {});
