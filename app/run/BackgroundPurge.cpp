#include "run/BackgroundPurge.h"

#include "platform/FolderEntries.h"
#include "run/PurgeEngine.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

EngineWorker::EngineWorker(int threads)
    : maxThreads_(threads < 1 ? 1 : threads)
{
}

EngineWorker::~EngineWorker()
{
    {
        std::lock_guard guard(lock_);
        closing_ = true;
    }
    ready_.notify_all();
    for (std::thread &thread : threads_)
        thread.join();
}

void EngineWorker::Post(std::function<void()> job)
{
    {
        std::lock_guard guard(lock_);
        jobs_.push_back(std::move(job));
        // Threads are made as files are handed over and then kept for the
        // run: a thread per file would cost more than the engine's work on a
        // small file.
        if (qsizetype(jobs_.size()) > idle_ && int(threads_.size()) < maxThreads_)
            threads_.emplace_back([this] { Work(); });
    }
    ready_.notify_one();
}

void EngineWorker::Work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock guard(lock_);
            ++idle_;
            ready_.wait(guard, [this] { return closing_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
        {
            std::lock_guard guard(lock_);
            ++done_;
        }
        jobDone_.notify_all();
    }
}

quint64 EngineWorker::JobsDone()
{
    std::lock_guard guard(lock_);
    return done_;
}

bool EngineWorker::WaitForJobDone(quint64 seen, std::chrono::milliseconds timeout)
{
    std::unique_lock guard(lock_);
    return jobDone_.wait_for(guard, timeout, [&] { return done_ > seen; });
}

// Shared by the engine thread and the waiting thread.
struct BackgroundJob {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    PurgeOutcome outcome;   // guarded by lock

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

namespace {

// A small file is done within this time; waiting for it without an event
// loop saves the loop's cost, and the window cannot notice the pause.
constexpr auto kQuickFile = std::chrono::milliseconds(5);

// The call the worker makes; it owns whatever the call needs.
using PurgeCall = std::function<PurgeOutcome(const PurgeProgress &progress)>;

PurgeInFlight Start(EngineWorker &worker, PurgeCall purge)
{
    // Bound here, on the calling thread, so the engine thread never needs
    // the application object.
    QString engineFailure;
    if (!BindEngine(&engineFailure))
        return PurgeInFlight(PurgeOutcome::Of(PurgeOutcome::EngineMissing, engineFailure));

    auto job = std::make_shared<BackgroundJob>();
    worker.Post([job, purge = std::move(purge)] {
        const PurgeProgress progress = [&job](qint64 done, qint64 total) {
            job->total.store(total, std::memory_order_relaxed);
            job->done.store(done, std::memory_order_relaxed);
        };
        PurgeOutcome outcome = purge(progress);
        {
            std::lock_guard guard(job->lock);
            job->outcome = std::move(outcome);
        }
        job->Finish();
    });
    return PurgeInFlight(std::move(job));
}

} // namespace

PurgeInFlight::PurgeInFlight(PurgeOutcome known)
    : known_(std::move(known))
{
}

PurgeInFlight::PurgeInFlight(std::shared_ptr<BackgroundJob> job)
    : job_(std::move(job))
{
}

bool PurgeInFlight::Finished() const
{
    if (!job_)
        return true;
    std::lock_guard guard(job_->lock);
    return job_->finished;
}

PurgeOutcome PurgeInFlight::Wait(const std::function<void(qint64, qint64)> &onProgress)
{
    if (!job_)
        return known_;
    const std::shared_ptr<BackgroundJob> job = std::move(job_);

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
        std::unique_lock guard(job->lock);
        job->waiting = nullptr;
        if (!job->finished) {
            // Quitting: the file is finished all the same, without events,
            // so that the report tells what became of it and the worker is
            // idle when the run joins it.
            quitting_ = true;
            job->finishedSignal.wait(guard, [&] { return job->finished; });
        } else if (shownDone >= 0) {
            guard.unlock();
            showProgress();   // a watched file ends at its last block
        }
    }

    std::lock_guard guard(job->lock);
    return job->outcome;
}

PurgeInFlight StartPurgeInBackground(EngineWorker &worker, const HeldFolder &folder, PurgeJob job)
{
    auto hold = std::make_shared<HeldFolder>(folder.Duplicate());
    if (!hold->IsHeld())
        return PurgeInFlight(PurgeOutcome::Of(PurgeOutcome::Unreachable, SystemErrorText(hold->Failure().error)));
    return Start(worker, [hold, job = std::move(job)](const PurgeProgress &progress) {
        return PurgeOneFileIn(*hold, job, progress);
    });
}
