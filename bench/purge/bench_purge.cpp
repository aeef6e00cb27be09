// Times a purge of 1,000 small files through the run (ProcessFiles of the
// report window, headless, with every check of the walk and a report line
// per file) against the same files purged by calling the engine directly in
// a loop, in one run, and reports the run's own overhead.
//
//   bench_purge [folder] [rounds]     (default /var/tmp/quillon-bench-purge, 7)
//
// Each round makes the 1,000 files (1,000 bytes each) afresh, flushed to
// the disk, then purges them both ways, in alternating order, so both meet
// the same disk. Purge type 0 (random bytes), one pass, deleted afterwards:
// the engine's cheapest work, where the run's share is the largest.
//
// A shared disk makes the engine's time (a flush per file) vary several
// times over from minute to minute, so the run is also timed against the
// engine time inside itself: the engine is reached through a wrapper that
// adds up the time spent in it, and what remains of the run's time is the
// run's own work. Last, the run of 1,000 files with an engine that only
// unlinks gives the run's own cost per file without any disk flush, with
// the storage notes the program reads for every file and without them.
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

constexpr int kFiles = 1000;
constexpr int kBytes = 1000;

EnginePurgeFunction realEngine = nullptr;
std::atomic<qint64> nsInEngine{0};

int32_t TimedEngine(const char *path, int32_t type, int32_t reps, int32_t del, int32_t slack, int32_t cluster,
                    qn_progress_fn progress, void *context)
{
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = realEngine(path, type, reps, del, slack, cluster, progress, context);
    nsInEngine += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    return code;
}

int32_t DoNothing(const char *, int32_t, int32_t, int32_t, int32_t, int32_t, qn_progress_fn, void *)
{
    return 0;
}

QStringList MakeFiles(const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QByteArray content(kBytes, 'x');
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = folder + QStringLiteral("/f%1.txt").arg(i, 4, 10, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, content.constData(), kBytes) != kBytes) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        ::close(fd);
        paths.append(path);
    }
    ::sync();
    return paths;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Direct(const QString &folder)
{
    const QStringList paths = MakeFiles(folder);
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths) {
        if (CallEngine(QFile::encodeName(path), 0, 1, 1, 0, -1, nullptr, nullptr) != 0) {
            std::fprintf(stderr, "engine failed on %s\n", qPrintable(path));
            std::exit(1);
        }
    }
    return timer.nsecsElapsed() / 1e6;
}

double TimeRun(frmReport &report, const RunSetup &setup, const QString &folder)
{
    MakeFiles(folder);
    const RunRequest request =
        RequestFromSetup(RunKind::Purge, setup, folder + QLatin1Char('/'), QStringLiteral("*.txt"));
    QElapsedTimer timer;
    timer.start();
    report.ProcessFiles(request);
    const double ms = timer.nsecsElapsed() / 1e6;
    const qint64 purged = report.LastResult().intNumFilesPurged;
    if (purged != kFiles) {
        std::fprintf(stderr, "the run purged %lld files\n", static_cast<long long>(purged));
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/var/tmp/quillon-bench-purge");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    QString failure;
    if (!BindEngine(&failure)) {
        std::fprintf(stderr, "cannot load the engine: %s\n", qPrintable(failure));
        return 1;
    }
    // The same library the program bound: dlopen hands back the loaded one.
    void *library = ::dlopen(QFile::encodeName(EngineLibraryPath()).constData(), RTLD_NOW | RTLD_NOLOAD);
    realEngine = library ? reinterpret_cast<EnginePurgeFunction>(::dlsym(library, "qn_purge_file_progress")) : nullptr;
    if (!realEngine) {
        std::fprintf(stderr, "cannot find the engine's purge function\n");
        return 1;
    }

    FakeRunSetup setup;
    setup.storageFacts = StorageFacts();   // as the program: the running system's
    frmReport report(setup);
    report.show();

    std::vector<double> direct, run, own;
    for (int round = 0; round < rounds; ++round) {
        const bool runFirst = round % 2 == 1;
        double r = 0;
        nsInEngine = 0;
        SetEngineForTesting(TimedEngine);
        if (runFirst)
            r = TimeRun(report, setup, folder);
        SetEngineForTesting(nullptr);
        const double d = Direct(folder);
        SetEngineForTesting(TimedEngine);
        if (!runFirst)
            r = TimeRun(report, setup, folder);
        SetEngineForTesting(nullptr);
        const double inEngine = nsInEngine / 1e6;
        direct.push_back(d);
        run.push_back(r);
        own.push_back((r - inEngine) / inEngine * 100.0);
        std::printf("round %d: engine loop %7.1f ms | run %7.1f ms, of which in the engine %7.1f ms\n", round + 1,
                    d, r, inEngine);
    }

    SetEngineForTesting(DoNothing);
    std::vector<double> bare, bareWithoutNotes;
    for (int round = 0; round < 6; ++round) {
        const bool notes = round % 2 == 0;
        setup.storageFacts = notes ? StorageFacts() : StorageFacts::None();
        (notes ? bare : bareWithoutNotes).push_back(TimeRun(report, setup, folder));
    }
    SetEngineForTesting(nullptr);
    QDir(folder).removeRecursively();

    const double d = Median(direct), r = Median(run);
    std::printf("\n%d files of %d bytes in %s, median of %d rounds:\n", kFiles, kBytes, qPrintable(folder), rounds);
    std::printf("  engine called in a loop:          %8.1f ms  (%.3f ms per file)\n", d, d / kFiles);
    std::printf("  purge run:                        %8.1f ms  (%.3f ms per file)\n", r, r / kFiles);
    std::printf("  run against the loop:             %+7.1f %%\n", (r - d) / d * 100.0);
    std::printf("  run's own work against its engine time: %+5.1f %%  (goal: under 10 %%)\n", Median(own));
    std::printf("  run with an engine that does nothing: %.3f ms per file\n", Median(bare) / kFiles);
    std::printf("    the same without storage notes:     %.3f ms per file\n", Median(bareWithoutNotes) / kFiles);
    return 0;
}
