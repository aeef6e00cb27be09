#include "run/BackgroundPurge.h"

#include "run/PurgeEngine.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// One thread for all engine calls, made at the first and kept: a thread per
// file would cost more than the engine's work on a small file. It is never
// joined or destroyed, so a program that quits while it is in the engine
// simply ends with it.
class EngineThread {
public:
    static EngineThread &Instance()
    {
        static auto *instance = new EngineThread;
        return *instance;
    }

    void Post(std::function<void()> job)
    {
        {
            std::lock_guard lock(lock_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
    }

private:
    EngineThread()
    {
        std::thread([this] { Work(); }).detach();
    }

    void Work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(lock_);
                ready_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }


    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
};

// Shared by the engine thread and the waiting thread; whichever lets go
// last frees it, so a job that outlives the wait (the program is quitting)
// writes into nothing that is gone.
struct Job {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    bool purged = false;
    int code = 0;
    PurgeFailure failure;

    std::mutex lock;
    std::condition_variable finishedSignal;
    bool finished = false;            // guarded by lock
    QEventLoop *waiting = nullptr;    // guarded by lock

    void Finish()
    {
        std::lock_guard guard(lock);
        finished = true;
        finishedSignal.notify_all();
        if (waiting)
            QMetaObject::invokeMethod(waiting, "quit", Qt::QueuedConnection);
    }
};

// A small file is done within this time; waiting for it without an event
// loop saves the loop's cost, and the window cannot notice the pause.
constexpr auto kQuickFile = std::chrono::milliseconds(5);

// The call the worker makes; it owns whatever the call needs.
using PurgeCall = std::function<bool(const PurgeProgress &progress, int &code, PurgeFailure &failure)>;

BackgroundPurgeResult RunInBackground(PurgeCall purge, const std::function<void(qint64, qint64)> &onProgress)
{
    BackgroundPurgeResult result;

    // Bound here, on the calling thread, so the engine thread never needs
    // the application object (which may be gone by the time a quitting
    // program's last call ends).
    QString engineFailure;
    if (!BindEngine(&engineFailure)) {
        result.finished = true;
        result.failure = {PurgeFailure::EngineMissing, engineFailure};
        return result;
    }

    auto job = std::make_shared<Job>();
    EngineThread::Instance().Post([job, purge = std::move(purge)] {
        const PurgeProgress progress = [&job](qint64 done, qint64 total) {
            job->total.store(total, std::memory_order_relaxed);
            job->done.store(done, std::memory_order_relaxed);
        };
        int code = 0;
        PurgeFailure failure;
        const bool purged = purge(progress, code, failure);
        {
            std::lock_guard guard(job->lock);
            job->purged = purged;
            job->code = code;
            job->failure = failure;
        }
        job->Finish();
    });

    QEventLoop loop;
    bool finished;
    {
        std::unique_lock guard(job->lock);
        finished = job->finishedSignal.wait_for(guard, kQuickFile, [&] { return job->finished; });
        if (!finished)
            job->waiting = &loop;
    }

    if (!finished) {
        // Nothing is reported before the engine has written a first block,
        // and nothing for a file done within the first tick.
        qint64 shownDone = -1;
        qint64 shownTotal = -1;
        auto showProgress = [&] {
            const qint64 total = job->total.load(std::memory_order_relaxed);
            const qint64 done = job->done.load(std::memory_order_relaxed);
            if (onProgress && total > 0 && (done != shownDone || total != shownTotal)) {
                shownDone = done;
                shownTotal = total;
                onProgress(done, total);
            }
        };
        QTimer tick;
        tick.setInterval(100);
        QObject::connect(&tick, &QTimer::timeout, &loop, showProgress);
        tick.start();
        // Nothing but the engine thread ends this loop, except the
        // application quitting (which ends every loop and makes new ones
        // return at once).
        loop.exec();
        tick.stop();
        {
            std::lock_guard guard(job->lock);
            job->waiting = nullptr;
            finished = job->finished;
        }
        if (!finished)
            return result;
        if (shownDone >= 0)
            showProgress();   // a watched file ends at its last block
    }

    std::lock_guard guard(job->lock);
    result.finished = true;
    result.purged = job->purged;
    result.code = job->code;
    result.failure = job->failure;
    return result;
}

} // namespace

BackgroundPurgeResult PurgeOneFileInBackground(
    const QString &path, int purgeType, int passes, bool deleteFile, bool readOnlyAllowed,
    bool purgeSlack, const std::function<void(qint64, qint64)> &onProgress)
{
    return RunInBackground(
        [=](const PurgeProgress &progress, int &code, PurgeFailure &failure) {
            return PurgeOneFile(path, purgeType, passes, deleteFile, readOnlyAllowed, purgeSlack, code, progress,
                                &failure);
        },
        onProgress);
}

BackgroundPurgeResult PurgeOneFileInBackground(
    const HeldFolder &folder, const QByteArray &name, const FileIdentity &identity, int purgeType, int passes,
    bool deleteFile, bool readOnlyAllowed, bool purgeSlack, const std::function<void(qint64, qint64)> &onProgress)
{
    auto hold = std::make_shared<HeldFolder>(folder.Duplicate());
    if (!hold->IsHeld()) {
        BackgroundPurgeResult result;
        result.finished = true;
        result.failure.kind = PurgeFailure::Unreachable;
        result.failure.text = SystemErrorText(hold->Failure().error);
        return result;
    }
    return RunInBackground(
        [=](const PurgeProgress &progress, int &code, PurgeFailure &failure) {
            return PurgeOneFile(hold->PathOf(name), purgeType, passes, deleteFile, readOnlyAllowed, purgeSlack,
                                code, progress, &failure, &identity);
        },
        onProgress);
}
