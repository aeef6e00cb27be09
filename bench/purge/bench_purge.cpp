// Times a purge of 1,000 files of 1,000 bytes four ways, in one run on one
// disk, so that every figure stands beside its comparison:
//
//   engine, one at a time   the engine called in a loop, nothing around it
//   engine, N threads       N threads each calling the engine on the next file
//   run, N in flight        the run core (Run, headless, with every check of
//                           the walk, the storage notes and a report line per
//                           file) with N files in flight
//   quillon --purge --yes   the program on the command line, started afresh
//                           (its start-up included), kFilesInFlight in flight
//
//   bench_purge [folder] [rounds] [N...]
//       (default /var/tmp/quillon-bench-purge, 7 rounds, N = kFilesInFlight)
//
// Each timing makes the 1,000 files afresh, flushed to the disk (not timed),
// then purges them: purge type 0 (random bytes, one pass: the engine's
// cheapest work, where the walk's share is the largest), each file deleted,
// and its last pass read back as every purge of the program does unless
// --no-verify is given. The engine calls do the same (the extended call with
// the read-back asked for). The order of the ways turns each round, so each
// meets the disk in every state; the medians and each way's ratio to the
// engine on N threads are printed at the end.
//
// The trim after a purge (FITRIM of the whole volume, see docs/storage.md)
// is not the walk's work and takes seconds on a shared volume: the benchmark
// gives up CAP_SYS_ADMIN first, for itself and the program it starts, so
// the run only writes how to trim, as it does for every user but root.
//
// Last, the run with an engine that does nothing gives the walk's own CPU
// cost per file without any disk work, with and without the storage notes.
#include "run/FilesInFlight.h"
#include "run/PurgeEngine.h"
#include "run/Run.h"
#include "run/testing/ScriptedRunHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <linux/capability.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int kFiles = 1000;
constexpr int kBytes = 1000;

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

// CPU time of this process (its threads) and of its waited-for children.
double CpuMs()
{
    double ms = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage {};
        ::getrusage(who, &usage);
        ms += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    return ms;
}
double cpuOfLast = 0;   // the CPU time of the last timing

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What every purge of the program does to a small file: one random pass,
// read back, deleted.
void PurgeDirectly(const QByteArray &path)
{
    qn_purge_report report {};
    report.size = sizeof report;
    report.verify = 1;
    if (CallEngine(path, 0, 1, 1, 0, -1, nullptr, nullptr, &report) != 0) {
        std::fprintf(stderr, "the engine failed on %s\n", path.constData());
        std::exit(1);
    }
}

double EngineThreads(const QString &folder, int threads)
{
    const QStringList paths = MakeFiles(folder);
    std::vector<QByteArray> names;
    for (const QString &path : paths)
        names.push_back(QFile::encodeName(path));
    QElapsedTimer timer;
    const double cpu = CpuMs();
    timer.start();
    if (threads == 1) {
        for (const QByteArray &name : names)
            PurgeDirectly(name);
    } else {
        std::atomic<size_t> next{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&] {
                for (size_t i = next++; i < names.size(); i = next++)
                    PurgeDirectly(names[i]);
            });
        }
        for (std::thread &thread : pool)
            thread.join();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    cpuOfLast = CpuMs() - cpu;
    return ms;
}

RunRequest PurgeRequest(const QString &folder, int inFlight, StorageFacts facts)
{
    RunRequest request;
    request.kind = RunKind::Purge;
    request.strDirpath = folder + QLatin1Char('/');
    request.strFilespec = QStringLiteral("*.txt");
    request.intPurgeType = 0;
    request.intNumberOfPasses = 1;
    request.intNumOverwrites = 1;
    request.intFilesInFlight = inFlight;
    request.storageFacts = std::move(facts);   // as the program: the running system's
    return request;
}

double RunCore(const QString &folder, int inFlight, StorageFacts facts = StorageFacts())
{
    MakeFiles(folder);
    ScriptedRunHost host;
    QElapsedTimer timer;
    const double cpu = CpuMs();
    timer.start();
    qint64 purged;
    {
        Run run(PurgeRequest(folder, inFlight, std::move(facts)), host);
        run.ProcessFiles();
        purged = run.Result().intNumFilesPurged;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    cpuOfLast = CpuMs() - cpu;
    if (purged != kFiles) {
        std::fprintf(stderr, "the run purged %lld files\n", static_cast<long long>(purged));
        std::exit(1);
    }
    return ms;
}

double CommandLine(const QString &folder)
{
    MakeFiles(folder);
    const std::string program = QFile::encodeName(QCoreApplication::applicationDirPath() + "/quillon").toStdString();
    const std::string target = QFile::encodeName(folder).toStdString();
    const char *argv[] = {program.c_str(), "--purge", "--yes", "--spec", "*.txt", target.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    const double cpu = CpuMs();
    timer.start();
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char **>(argv), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    cpuOfLast = CpuMs() - cpu;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !QDir(folder).isEmpty()) {
        std::fprintf(stderr, "quillon --purge failed (status %d)\n", status);
        std::exit(1);
    }
    return ms;
}

int32_t DoNothing(const char *, int32_t, int32_t, int32_t, int32_t, int32_t, qn_progress_fn, void *)
{
    return 0;
}

// Without CAP_SYS_ADMIN, here and in every program started from here.
void GiveUpTrimming()
{
    ::prctl(PR_CAPBSET_DROP, CAP_SYS_ADMIN, 0, 0, 0);
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    const __u32 bit = 1u << CAP_SYS_ADMIN;   // in the first word
    data[0].effective &= ~bit;
    data[0].permitted &= ~bit;
    data[0].inheritable &= ~bit;
    if (::syscall(SYS_capset, &header, data) != 0)
        std::fprintf(stderr, "cannot give up CAP_SYS_ADMIN: the run will trim the volume\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    GiveUpTrimming();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/var/tmp/quillon-bench-purge");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    std::vector<int> counts;
    for (int i = 3; i < argc; ++i)
        counts.push_back(std::clamp(std::atoi(argv[i]), 1, kMostFilesInFlight));
    if (counts.empty())
        counts.push_back(kFilesInFlight);
    QString failure;
    if (!BindEngine(&failure)) {
        std::fprintf(stderr, "cannot load the engine: %s\n", qPrintable(failure));
        return 1;
    }

    struct Way {
        std::string label;
        std::function<double()> time;
    };
    std::vector<Way> ways;
    ways.push_back({"engine, one at a time", [&] { return EngineThreads(folder, 1); }});
    for (int n : counts) {
        ways.push_back({"engine, " + std::to_string(n) + " threads", [&, n] { return EngineThreads(folder, n); }});
        ways.push_back({"run, " + std::to_string(n) + " in flight", [&, n] { return RunCore(folder, n); }});
    }
    ways.push_back({"quillon --purge --yes (" + std::to_string(kFilesInFlight) + " in flight)",
                    [&] { return CommandLine(folder); }});
    // BENCH_PURGE_ONLY=text keeps the ways whose label holds text (to
    // profile one of them); "nothing" keeps only the run with an engine
    // that does nothing.
    const std::string only = qEnvironmentVariable("BENCH_PURGE_ONLY").toStdString();
    if (!only.empty())
        ways.erase(std::remove_if(ways.begin(), ways.end(),
                                  [&](const Way &way) { return way.label.find(only) == std::string::npos; }),
                   ways.end());

    std::printf("%d files of %d bytes in %s, one random pass, read back, deleted; %d rounds\n", kFiles, kBytes,
                qPrintable(folder), rounds);
    std::map<std::string, std::vector<double>> times, cpus;
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d:", round + 1);
        for (size_t k = 0; k < ways.size(); ++k) {
            const Way &way = ways[(k + size_t(round)) % ways.size()];
            const double ms = way.time();
            times[way.label].push_back(ms);
            cpus[way.label].push_back(cpuOfLast);
            std::printf("  %s %.0f", way.label.c_str(), ms);
            std::fflush(stdout);
        }
        std::printf(" (ms)\n");
    }

    std::printf("\nmedian of %d rounds:\n", rounds);
    for (const Way &way : ways) {
        const double m = Median(times[way.label]);
        std::printf("  %-37s %7.1f ms  %.3f ms per file (CPU %.3f)", way.label.c_str(), m, m / kFiles,
                    Median(cpus[way.label]) / kFiles);
        // Each against the engine with as many threads as it has files in flight.
        int n = 0;
        if (way.label.rfind("run, ", 0) == 0)
            n = std::atoi(way.label.c_str() + 5);
        else if (way.label.rfind("quillon", 0) == 0)
            n = kFilesInFlight;
        const std::string engine = "engine, " + std::to_string(n) + " threads";
        if (n > 0 && times.count(engine))
            std::printf("  %.2f x the engine on %d threads", m / Median(times[engine]), n);
        else if (way.label.rfind("engine, ", 0) == 0 && way.label != "engine, one at a time"
                 && times.count("engine, one at a time"))
            std::printf("  %.2f x faster than one at a time", Median(times["engine, one at a time"]) / m);
        std::printf("\n");
    }
    // The ratio round by round, for the spread.
    for (int n : counts) {
        const std::vector<double> &engine = times["engine, " + std::to_string(n) + " threads"];
        const std::vector<double> &run = times["run, " + std::to_string(n) + " in flight"];
        std::vector<double> ratios;
        if (engine.empty() || run.empty())
            continue;
        for (size_t i = 0; i < engine.size(); ++i)
            ratios.push_back(run[i] / engine[i]);
        std::printf("  run / engine with %d, per round: min %.2f, median %.2f, max %.2f\n", n,
                    *std::min_element(ratios.begin(), ratios.end()), Median(ratios),
                    *std::max_element(ratios.begin(), ratios.end()));
    }

    if (!only.empty() && only != "nothing")
        return 0;
    SetEngineForTesting(DoNothing, EngineOverlap::Allowed);
    std::vector<double> bare, bareWithoutNotes;
    for (int round = 0; round < 6; ++round) {
        const bool notes = round % 2 == 0;
        (notes ? bare : bareWithoutNotes)
            .push_back(RunCore(folder, kFilesInFlight, notes ? StorageFacts() : StorageFacts::None()));
    }
    SetEngineForTesting(nullptr);
    QDir(folder).removeRecursively();
    std::printf("  run with an engine that does nothing: %.3f ms per file, without storage notes %.3f ms\n",
                Median(bare) / kFiles, Median(bareWithoutNotes) / kFiles);
    return 0;
}
