// Times Fill disk's write against dd on the same loop-mounted volume, in
// one run: the dummy file fills the volume, is deleted, and dd then writes
// the same number of bytes with 1 MiB blocks and one fdatasync at the end
// (dd bs=1M conv=fdatasync), in alternating order round by round. The fill
// also runs without its ranged flushes, to show what they cost or save. An
// untimed fill first makes the host write every block of the image once.
// The generator of the blocks' random part is timed alone as well, to show
// how far it stays ahead of the disk.
//
//   bench_filldisk [folder] [MiB] [rounds]   (default /var/tmp, 1200, 5)
//
// Needs root: it makes an ext4 image of MiB in folder (allocated in full,
// so the host file system does not allocate while a writer is timed),
// attaches it to a loop device that does direct I/O on it (so the host's
// page cache does not hide the disk), mounts it, and takes all of it down
// again at the end.
#include "filldisk/DummyFile.h"
#include "platform/testing/ScopedMount.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

struct Timing {
    double seconds = 0;
    qint64 bytes = 0;
    double MiBps() const { return seconds > 0 ? double(bytes) / (1 << 20) / seconds : 0; }
};

// Deleted, and the freed blocks handed back before the next writer starts.
void Remove(const QString &path)
{
    QFile::remove(path);
    ::sync();
}

Timing Fill(const QString &mountPoint, qint64 syncWindow)
{
    const QString path = mountPoint + QStringLiteral("/dummy1");
    DummyFileProgress progress;
    QElapsedTimer clock;
    clock.start();
    const DummyFileOutcome outcome =
        WriteDummyBlocks(QFile::encodeName(path), &progress, RealDummyFileCalls(), DummyFileOptions{syncWindow});
    Timing t{clock.nsecsElapsed() / 1e9, outcome.bytesWritten};
    if (outcome.error != 0)
        std::fprintf(stderr, "fill failed: %s\n", strerror(outcome.error));
    Remove(path);
    return t;
}

Timing Dd(const QString &mountPoint, qint64 bytes, const QString &source = QStringLiteral("/dev/zero"))
{
    const QString path = mountPoint + QStringLiteral("/dd.out");
    const qint64 count = bytes >> 20;
    QElapsedTimer clock;
    clock.start();
    QString output;
    if (!RunTool(QStringLiteral("dd"),
                 {QStringLiteral("if=") + source, QStringLiteral("of=") + path, QStringLiteral("bs=1M"),
                  QStringLiteral("count=%1").arg(count), QStringLiteral("conv=fdatasync"), QStringLiteral("status=none")},
                 &output))
        std::fprintf(stderr, "dd failed: %s\n", qPrintable(output));
    Timing t{clock.nsecsElapsed() / 1e9, count << 20};
    Remove(path);
    return t;
}

// The fill's kind of blocks, made ahead in memory (tmpfs), so that dd can
// write the same bytes without making them: the disk's pace for data that
// does not compress, apart from the generator.
class RandomSource {
public:
    explicit RandomSource(qint64 bytes)
        : path_(QStringLiteral("/dev/shm/quillon-bench-fill.random"))
    {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        std::vector<char> buffer(DummyWriteSize);
        DummyBlockSource source;
        for (qint64 at = 0; at < bytes; at += DummyWriteSize) {
            source.Fill(buffer.data(), DummyWriteSize);
            if (file.write(buffer.data(), DummyWriteSize) != DummyWriteSize)
                return;
        }
        ok_ = true;
    }
    ~RandomSource() { QFile::remove(path_); }
    bool ok() const { return ok_; }
    QString path() const { return path_; }

private:
    QString path_;
    bool ok_ = false;
};

// The benchmark's own volume, taken down on every way out.
class BenchVolume {
public:
    bool Make(const QString &folder, qint64 mib, QString *why)
    {
        image_ = folder + QStringLiteral("/quillon-bench-fill.img");
        mountPoint_ = folder + QStringLiteral("/quillon-bench-fill.mnt");
        if (!QDir().mkpath(mountPoint_)) {
            *why = QStringLiteral("cannot make ") + mountPoint_;
            return false;
        }
        if (!RunTool(QStringLiteral("fallocate"), {QStringLiteral("-l"), QStringLiteral("%1M").arg(mib), image_}, why)
            || !RunTool(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-b"),
                                                      QStringLiteral("4096"), image_}, why)
            || !RunTool(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"),
                                                    QStringLiteral("--direct-io=on"), image_}, &device_)) {
            if (why->isEmpty())
                *why = device_;
            device_.clear();
            return false;
        }
        mounted_ = RunTool(QStringLiteral("mount"), {device_, mountPoint_}, why);
        return mounted_;
    }
    ~BenchVolume()
    {
        if (mounted_)
            RunTool(QStringLiteral("umount"), {mountPoint_});
        if (!device_.isEmpty())
            RunTool(QStringLiteral("losetup"), {QStringLiteral("--detach"), device_});
        QFile::remove(image_);
        QDir().rmdir(mountPoint_);
    }
    QString mountPoint() const { return mountPoint_; }
    QString device() const { return device_; }

private:
    QString image_;
    QString mountPoint_;
    QString device_;
    bool mounted_ = false;
};

// MiB that the fill's block generator makes in memory per second of its
// thread's CPU time: what it costs, apart from other programs' load.
double GeneratorMiBps()
{
    std::vector<char> buffer(DummyWriteSize);
    DummyBlockSource source;
    const int buffers = 512;
    const auto cpuSeconds = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    const double start = cpuSeconds();
    for (int i = 0; i < buffers; ++i)
        source.Fill(buffer.data(), DummyWriteSize);
    volatile char sink = buffer[DummyWriteSize / 2];
    (void)sink;
    return buffers * double(DummyWriteSize >> 20) / (cpuSeconds() - start);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/var/tmp");
    const qint64 mib = argc > 2 ? std::atoll(argv[2]) : 1200;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;

    BenchVolume volume;
    QString why;
    if (!volume.Make(folder, mib, &why)) {
        std::fprintf(stderr, "cannot mount a test volume: %s\n", qPrintable(why));
        return 1;
    }
    const QString mountPoint = volume.mountPoint();
    std::printf("ext4 image of %lld MiB in %s, mounted from %s (direct I/O)\n", mib, qPrintable(folder),
                qPrintable(volume.device()));

    // Untimed: the host writes the image's blocks for the first time here.
    // Untimed, like the fill before it: sized by what a fill takes.
    const RandomSource random(Fill(mountPoint, 0).bytes);
    if (!random.ok())
        std::fprintf(stderr, "no room in /dev/shm for the random source; dd of random bytes left out\n");

    std::vector<double> fill, fillNoWindows, dd, ddRandom, ratio, ratioNoWindows, ratioRandom;
    qint64 bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        Timing f, n, d, r;
        if (round % 2 == 0) {
            f = Fill(mountPoint, DummyFileOptions{}.syncWindowBytes);
            d = Dd(mountPoint, f.bytes);
            if (random.ok())
                r = Dd(mountPoint, f.bytes, random.path());
            n = Fill(mountPoint, 0);
        } else {
            n = Fill(mountPoint, 0);
            if (random.ok())
                r = Dd(mountPoint, n.bytes, random.path());
            d = Dd(mountPoint, n.bytes);
            f = Fill(mountPoint, DummyFileOptions{}.syncWindowBytes);
        }
        bytes = f.bytes;
        std::printf("round %d: fill %.0f MiB in %.2f s (%.1f MiB/s), without ranged flushes %.2f s (%.1f MiB/s), "
                    "dd %.0f MiB in %.2f s (%.1f MiB/s), dd of random bytes %.2f s (%.1f MiB/s)\n",
                    round + 1, f.bytes / double(1 << 20), f.seconds, f.MiBps(), n.seconds, n.MiBps(),
                    d.bytes / double(1 << 20), d.seconds, d.MiBps(), r.seconds, r.MiBps());
        fill.push_back(f.MiBps());
        fillNoWindows.push_back(n.MiBps());
        dd.push_back(d.MiBps());
        ratio.push_back(f.MiBps() / d.MiBps());
        ratioNoWindows.push_back(n.MiBps() / d.MiBps());
        if (random.ok()) {
            ddRandom.push_back(r.MiBps());
            ratioRandom.push_back(f.MiBps() / r.MiBps());
        }
    }
    std::printf("\nmedians over %d rounds (the ratio is the median of each round's ratio), %.0f MiB per fill:\n", rounds, bytes / double(1 << 20));
    std::printf("  fill (1 MiB writes, ranged flushes every 32 MiB): %7.1f MiB/s  %.2f x dd\n", Median(fill),
                Median(ratio));
    std::printf("  fill without ranged flushes:                      %7.1f MiB/s  %.2f x dd\n", Median(fillNoWindows),
                Median(ratioNoWindows));
    std::printf("  dd bs=1M conv=fdatasync:                          %7.1f MiB/s\n", Median(dd));
    if (random.ok())
        std::printf("  dd of the fill's kind of bytes, from memory:      %7.1f MiB/s  (fill %.2f x this)\n",
                    Median(ddRandom), Median(ratioRandom));
    std::printf("  the block generator alone, per CPU second:        %7.1f MiB/s\n", GeneratorMiBps());
    return 0;
}
