// Times what the read-back of each file's last pass adds to a purge: whole
// purge runs (the report window's ProcessFiles, headless, as the program
// runs them, files in flight included) with the read-back on and off, in
// one run on one disk.
//
//   bench_purge_verify [folder] [rounds]
//       (default /var/tmp/quillon-bench-verify, 5 rounds)
//
// Two sets: one file of 64 MiB, and 1,000 files of 1,000 bytes. Each round
// makes a set afresh, flushed to the disk, then purges it with the read-back
// on and off, in an order that turns each round, so both meet the disk in
// every state. Purge type 0 (random bytes, one pass: the read-back's share
// is the largest), deleted afterwards. Prints every round, the medians and
// the added time (goal: at most 15 %).
//
// A shared disk makes whole runs vary by more than the read-back costs, so
// the engine is also reached through a wrapper that times, in every call,
// what follows the last flushed block (the read-back when it is on, then
// the deletion): the difference between the two settings is the read-back's
// own time, which is set against the run's time without it.
#include "run/PurgeEngine.h"
#include "run/testing/FakeRunSetup.h"
#include "report/frmReport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

EnginePurgeExFunction realEngine = nullptr;
std::atomic<qint64> nsAfterLastBlock{0};

struct Watch {
    qn_progress_fn progress;
    void *context;
    std::chrono::steady_clock::time_point lastBlock;
};

void NoteBlock(int64_t done, int64_t total, void *context)
{
    auto *watch = static_cast<Watch *>(context);
    watch->lastBlock = std::chrono::steady_clock::now();
    if (watch->progress)
        watch->progress(done, total, watch->context);
}

int32_t TimedEngine(const char *path, int32_t type, int32_t reps, int32_t del, int32_t slack, int32_t cluster,
                    qn_progress_fn progress, void *context, qn_purge_report *report)
{
    Watch watch{progress, context, std::chrono::steady_clock::now()};
    const int32_t code = realEngine(path, type, reps, del, slack, cluster, NoteBlock, &watch, report);
    nsAfterLastBlock += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now()
                                                                             - watch.lastBlock)
                            .count();
    return code;
}

struct FileSet {
    const char *label;
    int files;
    qint64 bytes;
};

void MakeFiles(const QString &folder, const FileSet &set)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QByteArray content(int(std::min<qint64>(set.bytes, 1 << 20)), 'x');
    for (int i = 0; i < set.files; ++i) {
        const QString path = folder + QStringLiteral("/f%1.dat").arg(i, 4, 10, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool written = fd >= 0;
        for (qint64 done = 0; written && done < set.bytes; done += content.size())
            written = ::write(fd, content.constData(), size_t(std::min<qint64>(content.size(), set.bytes - done)))
                > 0;
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        ::close(fd);
    }
    ::sync();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double TimeRun(frmReport &report, const RunSetup &setup, const QString &folder, const FileSet &set, bool verify)
{
    MakeFiles(folder, set);
    PurgeOptions options;
    options.blnVerifyLastPass = verify;
    const RunRequest request = RequestFromSetup(RunKind::Purge, setup, folder + QLatin1Char('/'),
                                                QStringLiteral("*.dat"), options);
    QElapsedTimer timer;
    timer.start();
    report.ProcessFiles(request);
    const double ms = timer.nsecsElapsed() / 1e6;
    const qint64 purged = report.LastResult().intNumFilesPurged;
    if (purged != set.files) {
        std::fprintf(stderr, "the run purged %lld of %d files\n", static_cast<long long>(purged), set.files);
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/var/tmp/quillon-bench-verify");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QString failure;
    if (!BindEngine(&failure)) {
        std::fprintf(stderr, "cannot load the engine: %s\n", qPrintable(failure));
        return 1;
    }
    // The same library the program bound: dlopen hands back the loaded one.
    void *library = ::dlopen(QFile::encodeName(EngineLibraryPath()).constData(), RTLD_NOW | RTLD_NOLOAD);
    realEngine = library ? reinterpret_cast<EnginePurgeExFunction>(::dlsym(library, "qn_purge_file_ex")) : nullptr;
    if (!realEngine) {
        std::fprintf(stderr, "cannot find the engine's extended purge function\n");
        return 1;
    }
    SetEngineExForTesting(TimedEngine, EngineOverlap::Allowed);

    FakeRunSetup setup;
    setup.storageFacts = StorageFacts();   // as the program: the running system's
    frmReport report(setup);
    report.show();

    const FileSet sets[] = {{"one file of 64 MiB", 1, qint64(64) << 20}, {"1,000 files of 1,000 bytes", 1000, 1000}};
    for (const FileSet &set : sets) {
        std::vector<double> on, off, tailOn, tailOff;
        for (int round = 0; round < rounds; ++round) {
            std::printf("%s, round %d:", set.label, round + 1);
            for (int k = 0; k < 2; ++k) {
                const bool verify = (k + round) % 2 == 0;
                nsAfterLastBlock = 0;
                const double ms = TimeRun(report, setup, folder, set, verify);
                const double tail = nsAfterLastBlock / 1e6;
                (verify ? on : off).push_back(ms);
                (verify ? tailOn : tailOff).push_back(tail);
                std::printf("  read-back %s %9.1f ms (after the last blocks %8.1f ms)", verify ? "on " : "off", ms,
                            tail);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
        const double withRead = Median(on), without = Median(off);
        std::printf("%s, median of %d rounds:\n", set.label, rounds);
        std::printf("  read-back off: %9.1f ms (%.3f ms per file)\n", without, without / set.files);
        std::printf("  read-back on:  %9.1f ms (%.3f ms per file)\n", withRead, withRead / set.files);
        std::printf("  added: %+.1f %% (goal: at most 15 %%)\n", (withRead - without) / without * 100.0);
        const double readBack = Median(tailOn) - Median(tailOff);
        std::printf("  after the last blocks: %.1f ms on, %.1f ms off; the read-back's own time %.1f ms "
                    "(%.3f ms per file), %+.1f %% of the run without it\n",
                    Median(tailOn), Median(tailOff), readBack, readBack / set.files, readBack / without * 100.0);
        std::fflush(stdout);
    }
    SetEngineExForTesting(nullptr);
    QDir(folder).removeRecursively();
    return 0;
}
