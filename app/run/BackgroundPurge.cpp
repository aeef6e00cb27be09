#include "run/BackgroundPurge.h"

#include "run/PurgeEngine.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Shared by the worker and the waiting thread; whichever lets go last frees
// it, so a worker that outlives the wait (the program is quitting) writes
// into nothing that is gone.
struct Job {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> finished{false};
    bool purged = false;
    int code = 0;
    PurgeFailure failure;

    std::mutex wakeLock;
    QEventLoop *waiting = nullptr;   // guarded by wakeLock

    void Wake()
    {
        std::lock_guard lock(wakeLock);
        if (waiting)
            QMetaObject::invokeMethod(waiting, "quit", Qt::QueuedConnection);
    }
};

} // namespace

BackgroundPurgeResult PurgeOneFileInBackground(
    const QString &path, int purgeType, int passes, bool deleteFile, bool readOnlyAllowed,
    bool purgeSlack, const std::function<void(qint64, qint64)> &onProgress)
{
    BackgroundPurgeResult result;

    // Bound here, on the calling thread, so the worker never needs the
    // application object (which may be gone by the time a quitting
    // program's worker ends).
    QString engineFailure;
    if (!BindEngine(&engineFailure)) {
        result.finished = true;
        result.failure = {PurgeFailure::EngineMissing, engineFailure};
        return result;
    }

    auto job = std::make_shared<Job>();
    QEventLoop loop;
    {
        std::lock_guard lock(job->wakeLock);
        job->waiting = &loop;
    }

    std::thread([job, path, purgeType, passes, deleteFile, readOnlyAllowed, purgeSlack] {
        const PurgeProgress progress = [&job](qint64 done, qint64 total) {
            job->total.store(total, std::memory_order_relaxed);
            job->done.store(done, std::memory_order_relaxed);
        };
        int code = 0;
        PurgeFailure failure;
        const bool purged = PurgeOneFile(path, purgeType, passes, deleteFile, readOnlyAllowed,
                                         purgeSlack, code, progress, &failure);
        job->purged = purged;
        job->code = code;
        job->failure = failure;
        job->finished.store(true, std::memory_order_release);
        job->Wake();
    }).detach();

    qint64 shownDone = -1;
    qint64 shownTotal = -1;
    auto showProgress = [&] {
        const qint64 total = job->total.load(std::memory_order_relaxed);
        const qint64 done = job->done.load(std::memory_order_relaxed);
        if (onProgress && (done != shownDone || total != shownTotal)) {
            shownDone = done;
            shownTotal = total;
            onProgress(done, total);
        }
    };
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &loop, showProgress);
    tick.start();

    // Nothing but the worker ends this loop, except the application quitting
    // (which ends every loop and makes new ones return at once).
    if (!job->finished.load(std::memory_order_acquire))
        loop.exec();
    tick.stop();
    {
        std::lock_guard lock(job->wakeLock);
        job->waiting = nullptr;
    }

    if (!job->finished.load(std::memory_order_acquire))
        return result;
    showProgress();
    result.finished = true;
    result.purged = job->purged;
    result.code = job->code;
    result.failure = job->failure;
    return result;
}
