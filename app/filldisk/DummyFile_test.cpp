// The dummy-file write against a volume of a given size played by the
// system-call table (full volumes, refused large writes, failures at any
// point, interruptions), against names it must not write through, under a
// file-size limit in a process of its own, and, as root, on a real small
// volume that it must fill to within one block.
#include "filldisk/DummyFile.h"
#include "platform/testing/ScopedMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

// The volume the fake calls play: the file may grow to capacity bytes.
struct FakeVolume {
    qint64 capacity = 0;
    bool partialWrites = true;   // a write that does not fit takes what fits (false: ENOSPC)
    qint64 failAt = -1;          // from this offset on every write fails with failError
    int failError = EIO;
    int interruptEvery = 0;      // every n-th write is interrupted (EINTR) before writing
    int syncRangeError = 0;      // every sync_file_range fails so
    int fdatasyncError = 0;
    qint64 freedByFlush = 0;     // room the first fdatasync gives back
    qint64 largestWrite = 0;    // sizes asked for
    qint64 smallestWrite = 0;
    int writes = 0;
    int syncRanges = 0;
    int fdatasyncs = 0;
    int syncfses = 0;
    int closes = 0;
};
FakeVolume volume;

// Every write of a fill appends.
qint64 Position(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}

ssize_t FakeWrite(int fd, const void *data, size_t bytes)
{
    ++volume.writes;
    if (volume.interruptEvery > 0 && volume.writes % volume.interruptEvery == 0) {
        errno = EINTR;
        return -1;
    }
    volume.largestWrite = std::max(volume.largestWrite, qint64(bytes));
    volume.smallestWrite = volume.smallestWrite == 0 ? qint64(bytes) : std::min(volume.smallestWrite, qint64(bytes));
    const qint64 at = Position(fd);
    if (volume.failAt >= 0 && at >= volume.failAt) {
        errno = volume.failError;
        return -1;
    }
    qint64 room = volume.capacity - at;
    if (volume.failAt >= 0)
        room = std::min(room, volume.failAt - at);
    qint64 n = qint64(bytes);
    if (n > room) {
        if (!volume.partialWrites || room <= 0) {
            errno = ENOSPC;
            return -1;
        }
        n = room;
    }
    return ::write(fd, data, size_t(n));
}

int FakeSyncRange(int, off64_t, off64_t, unsigned int)
{
    ++volume.syncRanges;
    if (volume.syncRangeError != 0) {
        errno = volume.syncRangeError;
        return -1;
    }
    return 0;
}

int FakeFdatasync(int)
{
    ++volume.fdatasyncs;
    volume.capacity += std::exchange(volume.freedByFlush, 0);
    if (volume.fdatasyncError != 0) {
        errno = volume.fdatasyncError;
        return -1;
    }
    return 0;
}

int CountingSyncfs(int)
{
    ++volume.syncfses;
    return 0;
}

int CountingClose(int fd)
{
    ++volume.closes;
    return ::close(fd);
}

DummyFileCalls FakeCalls()
{
    DummyFileCalls calls = RealDummyFileCalls();
    calls.write = FakeWrite;
    calls.syncRange = FakeSyncRange;
    calls.fdatasync = FakeFdatasync;
    calls.syncfs = CountingSyncfs;
    calls.close = CountingClose;
    return calls;
}

// The file is a sequence of dummy blocks from its first byte to its last:
// each opens with its label (a write resumed at the wrong byte moves it),
// the rest does not compress, and no MiB repeats an earlier one.
bool HoldsBlocks(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != size)
        return false;
    const QByteArray label = DummyBlockLabel();
    QSet<QByteArray> seen;
    for (qint64 at = 0; at < size;) {
        const QByteArray chunk = file.read(qint64(1) << 20);
        if (chunk.isEmpty() || seen.contains(chunk))
            return false;
        seen.insert(chunk);
        for (qsizetype i = 0; i < chunk.size(); i += DummyBlockSize) {
            const QByteArray start = chunk.mid(i, label.size());
            if (start != label.left(start.size()))
                return false;
        }
        // Only the labels may shrink: 9 bytes in 512.
        if (chunk.size() >= 4096 && qCompress(chunk, 9).size() < chunk.size() * 97 / 100)
            return false;
        at += chunk.size();
    }
    return true;
}

constexpr qint64 MiB = qint64(1) << 20;

} // namespace

class DummyFileTest : public QObject {
    Q_OBJECT

private slots:
    void blocksOpenWithTheirLabelAndDoNotCompress()
    {
        DummyBlockSource source(42);
        QByteArray buffer(64 * DummyBlockSize, Qt::Uninitialized);
        source.Fill(buffer.data(), buffer.size());
        QByteArray next(buffer.size(), Qt::Uninitialized);
        source.Fill(next.data(), next.size());
        QVERIFY(next != buffer);
        QVERIFY(LooksLikeDummyFile(buffer));
        QVERIFY(qCompress(buffer + next, 9).size() > (buffer.size() + next.size()) * 97 / 100);
        // The generator is the published xoshiro256**: repeatable from a seed.
        DummyBlockSource again(42);
        QByteArray same(buffer.size(), Qt::Uninitialized);
        again.Fill(same.data(), same.size());
        QCOMPARE(same, buffer);
    }

    void tellsDummyFilesFromOtherFiles_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("dummy");
        const QByteArray spaces = QByteArray("512 bytes") + QByteArray(503, ' ');
        QByteArray random(3 * DummyBlockSize, Qt::Uninitialized);
        DummyBlockSource(7).Fill(random.data(), random.size());
        QTest::newRow("blocks of an earlier version, spaces") << spaces + spaces << true;
        QTest::newRow("blocks of random bytes") << random << true;
        QTest::newRow("second label whole") << random.left(DummyBlockSize + 9) << true;
        QTest::newRow("ends within the second label") << random.left(DummyBlockSize + 4) << false;
        QTest::newRow("one block only") << random.left(DummyBlockSize) << false;
        QTest::newRow("a text that opens with the label") << QByteArray("512 bytes is what I need") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("a user's notes") << QByteArray("512 bytes of notes\n").repeated(40) << false;
        QTest::newRow("second block without its label") << spaces + QByteArray(512, 'x') << false;
    }

    void tellsDummyFilesFromOtherFiles()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, dummy);
        QCOMPARE(LooksLikeDummyFile(head), dummy);
    }

    void endsWhereTheVolumeDoes_data()
    {
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<bool>("partialWrites");
        QTest::addColumn<int>("interruptEvery");
        QTest::addColumn<qint64>("syncWindow");
        QTest::addColumn<int>("syncRangeError");
        QTest::addColumn<qint64>("freedByFlush");
        QTest::addColumn<qint64>("expectedSize");

        // A volume that takes what fits ends exactly full; one that refuses a
        // write that does not fit is met with ever smaller writes, down to
        // one block, and ends within one block of full.
        QTest::newRow("whole buffers, fits exactly") << 3 * MiB << true << 0 << qint64(0) << 0 << qint64(0) << 3 * MiB;
        QTest::newRow("last write cut short") << 3 * MiB + 1000 << true << 0 << qint64(0) << 0 << qint64(0)
                                              << 3 * MiB + 1000;
        QTest::newRow("not even one buffer") << qint64(700) << true << 0 << qint64(0) << 0 << qint64(0) << qint64(700);
        QTest::newRow("refuses what does not fit") << 2 * MiB + 5000 << false << 0 << qint64(0) << 0 << qint64(0)
                                                   << 2 * MiB + 4608;
        QTest::newRow("refuses, less than a block left") << 2 * MiB + 300 << false << 0 << qint64(0) << 0 << qint64(0)
                                                         << 2 * MiB;
        QTest::newRow("interrupted writes go on") << 5 * MiB + 17 << true << 3 << qint64(0) << 0 << qint64(0)
                                                  << 5 * MiB + 17;
        QTest::newRow("flushed in windows") << 9 * MiB << true << 0 << 2 * MiB << 0 << qint64(0) << 9 * MiB;
        QTest::newRow("no ranged flush on this volume") << 9 * MiB << true << 0 << 2 * MiB << ENOSYS << qint64(0)
                                                        << 9 * MiB;
        // The file system gives back room it held for the data once the data is placed.
        QTest::newRow("room given back by the flush") << 3 * MiB << true << 0 << qint64(0) << 0 << qint64(8192)
                                                      << 3 * MiB + 8192;
    }

    void endsWhereTheVolumeDoes()
    {
        QFETCH(qint64, capacity);
        QFETCH(bool, partialWrites);
        QFETCH(int, interruptEvery);
        QFETCH(qint64, syncWindow);
        QFETCH(int, syncRangeError);
        QFETCH(qint64, freedByFlush);
        QFETCH(qint64, expectedSize);

        volume = FakeVolume{};
        volume.capacity = capacity;
        volume.freedByFlush = freedByFlush;
        volume.partialWrites = partialWrites;
        volume.interruptEvery = interruptEvery;
        volume.syncRangeError = syncRangeError;
        QTemporaryDir dir;
        const QString path = dir.filePath("dummy1");
        DummyFileProgress progress;
        const DummyFileOutcome outcome =
            WriteDummyBlocks(QFile::encodeName(path), &progress, FakeCalls(), DummyFileOptions{syncWindow});

        QCOMPARE(outcome.error, 0);
        QVERIFY(outcome.created);
        QCOMPARE(outcome.bytesWritten, expectedSize);
        QCOMPARE(progress.bytesWritten.load(), expectedSize);
        QVERIFY(progress.flushing.load());
        QVERIFY(HoldsBlocks(path, expectedSize));
        QCOMPARE(volume.largestWrite, DummyWriteSize);
        QCOMPARE(volume.smallestWrite, qint64(DummyBlockSize));   // the last try is one block
        QCOMPARE(volume.fdatasyncs, freedByFlush > 0 ? 2 : 1);
        QCOMPARE(volume.syncfses, volume.fdatasyncs);   // before each try for more room
        QCOMPARE(volume.closes, 1);
        if (syncWindow > 0 && syncRangeError == 0)
            QVERIFY(volume.syncRanges >= 2 * (capacity / syncWindow) - 2);
        if (syncRangeError != 0)
            QCOMPARE(volume.syncRanges, 1);   // tried once, then left to the final flush
    }

    void failuresEndTheFillAndKeepWhatWasWritten_data()
    {
        QTest::addColumn<qint64>("failAt");
        QTest::addColumn<int>("syncRangeError");
        QTest::addColumn<int>("fdatasyncError");
        QTest::addColumn<int>("expectedError");
        QTest::addColumn<qint64>("expectedSize");

        QTest::newRow("write fails mid-way") << 3 * MiB + 512 << 0 << 0 << EIO << 3 * MiB + 512;
        QTest::newRow("write fails at once") << qint64(0) << 0 << 0 << EIO << qint64(0);
        QTest::newRow("ranged flush fails") << qint64(-1) << EIO << 0 << EIO << 2 * MiB;
        // The blocks were not all placed: no silent end, whatever the reason.
        QTest::newRow("final flush finds no room") << qint64(-1) << 0 << ENOSPC << ENOSPC << 4 * MiB;
        QTest::newRow("final flush fails") << qint64(-1) << 0 << EIO << EIO << 4 * MiB;
    }

    void failuresEndTheFillAndKeepWhatWasWritten()
    {
        QFETCH(qint64, failAt);
        QFETCH(int, syncRangeError);
        QFETCH(int, fdatasyncError);
        QFETCH(int, expectedError);
        QFETCH(qint64, expectedSize);

        volume = FakeVolume{};
        volume.capacity = 4 * MiB;
        volume.failAt = failAt;
        volume.syncRangeError = syncRangeError;
        volume.fdatasyncError = fdatasyncError;
        QTemporaryDir dir;
        const QString path = dir.filePath("dummy1");
        DummyFileProgress progress;
        const DummyFileOutcome outcome =
            WriteDummyBlocks(QFile::encodeName(path), &progress, FakeCalls(), DummyFileOptions{2 * MiB});

        QCOMPARE(outcome.error, expectedError);
        QVERIFY(outcome.created);
        QCOMPARE(outcome.bytesWritten, expectedSize);
        QVERIFY(HoldsBlocks(path, expectedSize));
        QCOMPARE(volume.fdatasyncs, 1);   // what was written is flushed all the same
        QCOMPARE(volume.closes, 1);
    }

    void neverWritesThroughATakenName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("existing file") << "file";
        QTest::newRow("link to a file") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("folder") << "folder";
    }

    void neverWritesThroughATakenName()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("dummy1");
        const QString target = dir.filePath("precious");
        {
            QFile precious(target);
            QVERIFY(precious.open(QIODevice::WriteOnly));
            precious.write("keep me");
        }
        if (kind == "file")
            QVERIFY(QFile::copy(target, path));
        else if (kind == "link")
            QVERIFY(QFile::link(target, path));
        else if (kind == "dangling")
            QVERIFY(QFile::link(dir.filePath("nowhere"), path));
        else
            QVERIFY(QDir(dir.path()).mkdir("dummy1"));

        DummyFileProgress progress;
        const DummyFileOutcome outcome = WriteDummyBlocks(QFile::encodeName(path), &progress);
        QCOMPARE(outcome.error, EEXIST);
        QVERIFY(!outcome.created);
        QCOMPARE(outcome.bytesWritten, qint64(0));
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::ReadOnly));
        QCOMPARE(precious.readAll(), QByteArray("keep me"));
        QVERIFY(!QFileInfo::exists(dir.filePath("nowhere")));
        if (kind == "file")
            QCOMPARE(QFileInfo(path).size(), qint64(7));
    }

    // ulimit -f: with SIGXFSZ ignored (as the program ignores it) the write
    // past the limit fails with EFBIG, which ends the fill as a failure with
    // what was written kept, not as a full disk; nothing is killed.
    void fileSizeLimitEndsTheFillWithEfbig()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("dummy1");
        constexpr qint64 limit = 3 * MiB + 1000;
        int channel[2];
        QCOMPARE(::pipe(channel), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(channel[0]);
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit cap {rlim_t(limit), rlim_t(limit)};
            DummyFileOutcome outcome;
            outcome.error = -1;
            if (::setrlimit(RLIMIT_FSIZE, &cap) == 0) {
                DummyFileProgress progress;
                outcome = WriteDummyBlocks(QFile::encodeName(path), &progress);
            }
            const bool sent = ::write(channel[1], &outcome, sizeof outcome) == ssize_t(sizeof outcome);
            ::_exit(sent ? 0 : 1);
        }
        ::close(channel[1]);
        DummyFileOutcome outcome;
        const ssize_t got = ::read(channel[0], &outcome, sizeof outcome);
        ::close(channel[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                 qPrintable(QString("the fill's process ended by signal %1").arg(WIFSIGNALED(status) ? WTERMSIG(status) : 0)));
        QCOMPARE(got, ssize_t(sizeof outcome));
        QCOMPARE(outcome.error, EFBIG);
        QVERIFY(outcome.created);
        QCOMPARE(outcome.bytesWritten, limit);
        QVERIFY(HoldsBlocks(path, limit));
    }

    // As root: a real volume ends with less than one of its blocks free.
    void fillsARealVolume()
    {
        QTemporaryDir mountPoint;
        QString why;
        auto mount = ScopedMount::MakeTmpfs(mountPoint.path(), 3 * MiB + 8192, &why);
        if (!mount)
            QSKIP(qPrintable(why));
        struct statvfs before {};
        QCOMPARE(::statvfs(QFile::encodeName(mountPoint.path()).constData(), &before), 0);
        const qint64 available = qint64(before.f_bavail) * qint64(before.f_frsize);

        const QString path = mountPoint.filePath("dummy1");
        DummyFileProgress progress;
        const DummyFileOutcome outcome = WriteDummyBlocks(QFile::encodeName(path), &progress);

        QCOMPARE(outcome.error, 0);
        struct statvfs after {};
        QCOMPARE(::statvfs(QFile::encodeName(mountPoint.path()).constData(), &after), 0);
        QVERIFY2(qint64(after.f_bavail) * qint64(after.f_frsize) < qint64(after.f_frsize),
                 qPrintable(QString::number(after.f_bavail)));
        QVERIFY(outcome.bytesWritten > available - qint64(before.f_frsize));
        QVERIFY(HoldsBlocks(path, outcome.bytesWritten));
    }
};

QTEST_GUILESS_MAIN(DummyFileTest)
#include "DummyFile_test.moc"
