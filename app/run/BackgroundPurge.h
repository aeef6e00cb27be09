// Runs PurgeOneFile on a worker thread while the calling (user-interface)
// thread keeps handling window events, so that a window showing the run
// still paints and answers during a purge of one large file. The engine's
// progress reaches the calling thread through onProgress, at most every
// 100 ms, and once more at the end for a file whose progress was shown (a
// file done within 100 ms shows none). The caller decides between
// files whether to go on; nothing here stops a file halfway.
#pragma once

#include "run/PurgeOneFile.h"

#include <functional>

struct BackgroundPurgeResult {
    // false when the call returned before the engine was done because the
    // application is quitting; the worker then finishes the current file on
    // its own, and the other fields say nothing.
    bool finished = false;
    bool purged = false;
    int code = 0;
    PurgeFailure failure;
};

BackgroundPurgeResult PurgeOneFileInBackground(
    const QString &path, int purgeType, int passes, bool deleteFile, bool readOnlyAllowed,
    bool purgeSlack, const std::function<void(qint64 done, qint64 total)> &onProgress = {});

// The file name of the held folder, which must still be the file the walk
// found (identity). The worker reaches it through a hold of its own on the
// folder, so the path it hands the engine stays valid, and leads to that
// folder, for as long as the engine works, also when the walk has ended
// because the program is quitting.
BackgroundPurgeResult PurgeOneFileInBackground(
    const HeldFolder &folder, const QByteArray &name, const FileIdentity &identity, int purgeType, int passes,
    bool deleteFile, bool readOnlyAllowed, bool purgeSlack,
    const std::function<void(qint64 done, qint64 total)> &onProgress = {});
