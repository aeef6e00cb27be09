// Times a listing run of "*.txt" through ProcessFiles, headless, against
// find on the same tree, in one run, and reports the peak memory of both.
//
//   bench_listing [tree folder]     (default /tmp/quillon-bench-tree)
//
// The tree (100,000 files in 1,000 folders, half of them *.txt, sparse so
// that it costs no disk) is made on the first run and kept for the next.
// Each figure is the best of five runs on a warm cache.
#include "run/testing/FakeRunSetup.h"
#include "report/frmReport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

bool MakeTree(const QString &root)
{
    const QString done = root + QStringLiteral("/.complete");
    if (QFile::exists(done))
        return true;
    std::printf("making the tree in %s ...\n", qPrintable(root));
    QDir(root).removeRecursively();
    int folderNumber = 0;
    for (int a = 0; a < 10; ++a) {
        const QString top = root + QStringLiteral("/a%1").arg(a);
        QStringList folders{top};
        for (int b = 0; b < 99; ++b)
            folders.append(top + QStringLiteral("/b%1").arg(b, 2, 10, QLatin1Char('0')));
        for (const QString &folder : folders) {
            if (!QDir().mkpath(folder))
                return false;
            for (int f = 0; f < 100; ++f) {
                const QString name = QStringLiteral("/f%1.%2").arg(f, 3, 10, QLatin1Char('0'))
                                         .arg(f < 50 ? QStringLiteral("txt") : QStringLiteral("dat"));
                const int fd = open(QFile::encodeName(folder + name).constData(),
                                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0)
                    return false;
                const off_t size = (f * 37 + folderNumber * 13) % 10000;
                const bool sized = ftruncate(fd, size) == 0;
                close(fd);
                if (!sized)
                    return false;
            }
            ++folderNumber;
        }
    }
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly);
}

const QStringList FindArguments(const QString &root)
{
    return {root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-name"), QStringLiteral("*.txt"),
            QStringLiteral("-printf"), QStringLiteral("%s %p\\n")};
}

// Peak memory of a running process, from its own memory map. (getrusage of
// the children would count this process's memory too: a child's peak
// includes what it held before its exec.)
long HighWaterKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression line(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() : 0;
}

double TimeFind(const QString &root, long *peakKilobytes = nullptr)
{
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    find.start(QStringLiteral("find"), FindArguments(root));
    if (peakKilobytes) {
        // Sampled while it runs: the last sample before it ends is its peak
        // within a few milliseconds of growth.
        while (!find.waitForFinished(2))
            *peakKilobytes = std::max(*peakKilobytes, HighWaterKilobytes(find.processId()));
    }
    find.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e6;
}

// What find says: number of files and their total size.
QPair<qint64, qint64> FindTotals(const QString &root)
{
    QProcess find;
    find.start(QStringLiteral("find"), FindArguments(root));
    find.waitForFinished(-1);
    qint64 files = 0;
    qint64 bytes = 0;
    for (const QByteArray &line : find.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        ++files;
        bytes += line.left(line.indexOf(' ')).toLongLong();
    }
    return {files, bytes};
}

double TimeListing(frmReport &report, const RunSetup &setup, const QString &root)
{
    const RunRequest request =
        RequestFromSetup(RunKind::List, setup, root + QLatin1Char('/'), QStringLiteral("*.txt"));
    QElapsedTimer clock;
    clock.start();
    report.ProcessFiles(request);
    return clock.nsecsElapsed() / 1e6;
}

double Best(QList<double> times)
{
    return *std::min_element(times.begin(), times.end());
}

long PeakKilobytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/quillon-bench-tree");
    if (!MakeTree(root)) {
        std::fprintf(stderr, "cannot make the tree in %s\n", qPrintable(root));
        return 1;
    }
    const long peakBefore = PeakKilobytes(RUSAGE_SELF);

    long findPeak = 0;
    TimeFind(root, &findPeak);  // warms the cache for both, and samples find's memory
    QList<double> findTimes;
    for (int i = 0; i < 5; ++i)
        findTimes.append(TimeFind(root));

    FakeRunSetup setup;
    setup.subdirectories = true;
    frmReport report(setup);
    QList<double> hiddenTimes;
    for (int i = 0; i < 5; ++i)
        hiddenTimes.append(TimeListing(report, setup, root));
    report.show();
    QList<double> shownTimes;
    for (int i = 0; i < 5; ++i)
        shownTimes.append(TimeListing(report, setup, root));

    const long peakAfterListings = PeakKilobytes(RUSAGE_SELF);
    const auto [files, bytes] = FindTotals(root);
    const QString text = report.ReportText();
    const bool sameFiles = text.contains(QStringLiteral("Number of files: %1\r\n").arg(files));
    const QString kilobytes = QLocale().toString(static_cast<double>(static_cast<float>(bytes) / 1024.0f), 'f',
                                                 bytes >= 1024000 ? 0 : 3);
    const bool sameTotal = text.contains(QStringLiteral("Total KB: ") + kilobytes + QStringLiteral("\r\n"));

    const double find = Best(findTimes);
    const double hidden = Best(hiddenTimes);
    const double shown = Best(shownTimes);
    std::printf("tree: %s, %lld matching files, %lld bytes (find agrees: files %s, total %s)\n", qPrintable(root),
                static_cast<long long>(files), static_cast<long long>(bytes), sameFiles ? "yes" : "NO",
                sameTotal ? "yes" : "NO");
    std::printf("report: %lld characters\n", static_cast<long long>(text.size()));
    std::printf("find -type f -name '*.txt' -printf '%%s %%p\\n': %8.1f ms (best of 5), peak %ld KB\n", find,
                findPeak);
    std::printf("listing, report window hidden:                %8.1f ms = %.2f x find\n", hidden, hidden / find);
    std::printf("listing, report window shown (offscreen):     %8.1f ms = %.2f x find\n", shown, shown / find);
    // Appending stays flat: the first and the last block of 20,000 lines of a
    // 200,000-line report, each followed by a view update as the timer does it.
    report.SetReportCapacity(64 * 1024 * 1024);
    const QString line = QStringLiteral("f000.txt (1,234 bytes)   \r\n");
    QList<double> blockTimes;
    for (int block = 0; block < 10; ++block) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 20000; ++i)
            report.AppendReport(line);
        report.ShowAtFirstLine();  // brings the text area up to date
        blockTimes.append(clock.nsecsElapsed() / 1e6);
    }
    std::printf("20,000 appended lines with the view brought up to date: lines 1-20,000 %.1f ms, "
                "lines 180,001-200,000 %.1f ms\n", blockTimes.first(), blockTimes.last());
    std::printf("peak memory of the listing process: %ld KB after the listings (%ld KB before them), "
                "%ld KB with the 200,000 appended lines\n", peakAfterListings, peakBefore, PeakKilobytes(RUSAGE_SELF));
    return sameFiles && sameTotal ? 0 : 1;
}
