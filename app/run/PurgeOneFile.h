// The program's side of purging one file: the read-only rule, the cluster
// size for the slack, the engine call, and the words the report gives each
// outcome. PurgeOneFile touches no widget and may run on a worker thread; the
// purge walk calls it once per file that passed every safety check.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// The program's own code for a read-only file it was not allowed to purge.
inline constexpr int ReadOnlyRefused = -53;

// Bytes written so far and bytes to write in all passes; called from the
// thread that runs the engine.
using PurgeProgress = std::function<void(qint64 done, qint64 total)>;

// A failure outside the engine's result codes.
struct PurgeFailure {
    enum Kind {
        None,
        FileMode,        // the file's mode could not be read or changed
        EngineMissing,   // the engine library could not be loaded or bound
    };
    Kind kind = None;
    QString text;        // the platform's description
};

// Purges one file. Returns true when the engine reported success; resultCode
// receives the engine's code, or ReadOnlyRefused. A read-only file (owner
// write bit clear) is refused unless readOnlyAllowed, and otherwise made
// writable (only the owner write bit changes; it is not restored). With
// purgeSlack the engine gets the cluster size of the file's file system,
// otherwise slack 0 and cluster size -1. On a failure outside the engine's
// codes, returns false with *failure set and the file untouched.
bool PurgeOneFile(const QString &path, int purgeType, int passes, bool deleteFile,
                  bool readOnlyAllowed, bool purgeSlack, int &resultCode,
                  const PurgeProgress &progress = {}, PurgeFailure *failure = nullptr);

// What the report appends after a file's name (and size): " purged." when
// purged, else the wording of the engine's code (or ReadOnlyRefused).
QString PurgeOutcomeText(bool purged, int code);
