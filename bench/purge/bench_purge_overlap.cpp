// Times whole purge runs (the report window's ProcessFiles, headless, with
// every check of the walk and a report line per file) with one file at a
// time against several files in flight, in one run on one disk.
//
//   bench_purge_overlap [folder] [rounds] [in-flight...]
//       (default /var/tmp/quillon-bench-overlap, 5 rounds, 4 in flight)
//
// Two sets of files: 1,000 files of 1,000 bytes and 100 files of 1 MiB.
// Each round makes a set afresh, flushed to the disk, then purges it once
// per setting, in an order that turns each round, so every setting meets
// the disk in every state. Purge type 0 (random bytes), one pass, deleted
// afterwards. Prints every round and the medians.
#include "run/PurgeEngine.h"
#include "run/testing/FakeRunSetup.h"
#include "report/frmReport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

struct FileSet {
    const char *label;
    int files;
    qint64 bytes;
};

void MakeFiles(const QString &folder, const FileSet &set)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QByteArray content(int(set.bytes), 'x');
    for (int i = 0; i < set.files; ++i) {
        const QString path = folder + QStringLiteral("/f%1.dat").arg(i, 4, 10, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, content.constData(), size_t(content.size())) != content.size()) {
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

double TimeRun(frmReport &report, const RunSetup &setup, const QString &folder, const FileSet &set, int inFlight)
{
    MakeFiles(folder, set);
    RunRequest request = RequestFromSetup(RunKind::Purge, setup, folder + QLatin1Char('/'), QStringLiteral("*.dat"));
    request.intFilesInFlight = inFlight;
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
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/var/tmp/quillon-bench-overlap");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<int> settings = {1};
    for (int i = 3; i < argc; ++i)
        settings.push_back(std::max(1, std::atoi(argv[i])));
    if (settings.size() == 1)
        settings.push_back(kFilesInFlight);

    QString failure;
    if (!BindEngine(&failure)) {
        std::fprintf(stderr, "cannot load the engine: %s\n", qPrintable(failure));
        return 1;
    }
    FakeRunSetup setup;
    setup.storageFacts = StorageFacts();   // as the program: the running system's
    frmReport report(setup);
    report.show();

    const FileSet sets[] = {{"1,000 files of 1,000 bytes", 1000, 1000}, {"100 files of 1 MiB", 100, 1 << 20}};
    for (const FileSet &set : sets) {
        std::map<int, std::vector<double>> times;
        for (int round = 0; round < rounds; ++round) {
            std::printf("%s, round %d:", set.label, round + 1);
            for (size_t k = 0; k < settings.size(); ++k) {
                const int inFlight = settings[(k + size_t(round)) % settings.size()];
                const double ms = TimeRun(report, setup, folder, set, inFlight);
                times[inFlight].push_back(ms);
                std::printf("  %d in flight %8.1f ms", inFlight, ms);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
        const double alone = Median(times[1]);
        std::printf("%s, median of %d rounds:\n", set.label, rounds);
        for (const auto &[inFlight, v] : times) {
            const double m = Median(v);
            std::printf("  %2d in flight: %9.1f ms (%.3f ms per file), %.2f x one at a time\n", inFlight, m,
                        m / set.files, alone / m);
        }
        std::fflush(stdout);
    }
    QDir(folder).removeRecursively();
    return 0;
}
