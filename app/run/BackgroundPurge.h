// Runs PurgeOneFile on worker threads while the calling thread keeps
// handling events, so that a window showing the run still paints and
// answers during a purge of one large file. A file handed over
// (StartPurgeInBackground) is purged at once on a thread of its own while
// the caller goes on; Wait gives its outcome. While the caller waits, the
// engine's progress reaches it through onProgress, at most every 100 ms, and
// once more at the end for a file whose progress was shown (a file done
// within 100 ms shows none). The caller decides between files whether to go
// on; nothing here stops a file halfway.
//
// The threads belong to an EngineWorker, which a run owns: they start as
// the run hands over files, up to the number of files it keeps in flight,
// and are joined when the run ends, so no engine call outlives the run, and
// none outlives main.
#pragma once

#include "run/PurgeOneFile.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <memory>
#include <thread>
#include <vector>

class EngineWorker {
public:
    // threads: how many jobs may run at once (at least 1).
    explicit EngineWorker(int threads = 1);
    // Waits for the jobs in hand (a run has none left when it ends) and
    // joins.
    ~EngineWorker();
    EngineWorker(const EngineWorker &) = delete;
    EngineWorker &operator=(const EngineWorker &) = delete;

    void Post(std::function<void()> job);

    // Jobs ended so far. A caller that has looked at its jobs after reading
    // this waits with WaitForJobDone for the next to end.
    quint64 JobsDone();
    // True once more than seen jobs have ended, false after timeout.
    bool WaitForJobDone(quint64 seen, std::chrono::milliseconds timeout);

private:
    void Work();

    const int maxThreads_;
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;   // guarded by lock_
    bool closing_ = false;                     // guarded by lock_
    int idle_ = 0;                             // threads waiting for a job; guarded by lock_
    quint64 done_ = 0;                         // jobs ended; guarded by lock_
    std::condition_variable jobDone_;
    std::vector<std::thread> threads_;         // made and joined by the owner's thread only
};

struct BackgroundJob;

// One file handed to the worker threads. Moved, never copied; the caller
// must Wait for it before the worker it was handed to ends.
class PurgeInFlight {
public:
    PurgeInFlight() = default;
    // A file that never reached the engine: its outcome is known already.
    explicit PurgeInFlight(PurgeOutcome known);
    explicit PurgeInFlight(std::shared_ptr<BackgroundJob> job);

    // True once the outcome is known, without waiting.
    bool Finished() const;
    // Waits for the outcome, letting events through (see above) unless the
    // file is finished already. Once only.
    PurgeOutcome Wait(const std::function<void(qint64 done, qint64 total)> &onProgress = {});
    // The application began to quit while Wait let events through. The file
    // was still finished (its outcome says how); nothing more should be.
    bool QuitWhileWaiting() const { return quitting_; }

private:
    std::shared_ptr<BackgroundJob> job_;
    PurgeOutcome known_;
    bool quitting_ = false;
};

// Hands the file job.path of the held folder (a name in it) to a worker
// thread and returns at once. The worker reaches it through a hold of its
// own on the folder, so the path it hands the engine stays valid, and leads
// to that folder, for as long as the engine works, also when the walk has
// ended because the program is quitting.
PurgeInFlight StartPurgeInBackground(EngineWorker &worker, const HeldFolder &folder, PurgeJob job);
