// Runs PurgeOneFile on a worker thread while the calling thread keeps
// handling events, so that a window showing the run still paints and
// answers during a purge of one large file. The engine's progress reaches
// the calling thread through onProgress, at most every 100 ms, and once more
// at the end for a file whose progress was shown (a file done within 100 ms
// shows none). The caller decides between files whether to go on; nothing
// here stops a file halfway.
//
// The worker thread belongs to an EngineWorker, which a run owns: it starts
// at the run's first file and is joined when the run ends, so no engine call
// outlives the run, and none outlives main.
#pragma once

#include "run/PurgeOneFile.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class EngineWorker {
public:
    EngineWorker() = default;
    // Waits for the job in hand (there is none between files) and joins.
    ~EngineWorker();
    EngineWorker(const EngineWorker &) = delete;
    EngineWorker &operator=(const EngineWorker &) = delete;

    void Post(std::function<void()> job);

private:
    void Work();

    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;   // guarded by lock_
    bool closing_ = false;                     // guarded by lock_
    std::thread thread_;
};

struct BackgroundPurgeResult {
    bool purged = false;
    int code = 0;
    PurgeFailure failure;
    // The application began to quit while the engine worked. The file was
    // still finished (the fields above say how); nothing more should be.
    bool quitting = false;
};

BackgroundPurgeResult PurgeOneFileInBackground(
    EngineWorker &worker, const QString &path, int purgeType, int passes, bool deleteFile, bool readOnlyAllowed,
    bool purgeSlack, const std::function<void(qint64 done, qint64 total)> &onProgress = {});

// The file name of the held folder, which must still be the file the walk
// found (identity). The worker reaches it through a hold of its own on the
// folder, so the path it hands the engine stays valid, and leads to that
// folder, for as long as the engine works, also when the walk has ended
// because the program is quitting.
BackgroundPurgeResult PurgeOneFileInBackground(
    EngineWorker &worker, const HeldFolder &folder, const QByteArray &name, const FileIdentity &identity, int purgeType, int passes,
    bool deleteFile, bool readOnlyAllowed, bool purgeSlack,
    const std::function<void(qint64 done, qint64 total)> &onProgress = {});
