// Where a run's record may be written: never inside the run's target, so
// that a record is not purged by the run it records (or by the next run of
// the same target) and does not leave the names it holds where they were
// destroyed. The target is the start folder, and with subfolders everything
// below it; a single file named without subfolders is the target alone.
// Places are compared as the kernel resolves them (links followed, each
// folder by its device and inode), so neither a link nor a bind mount of the
// target lets a record in.
#pragma once

#include "run/RunRequest.h"

#include <QString>

// Empty when a record may be written at recordPath for request; otherwise
// the reason, in a sentence that names the paths (as given, not escaped).
QString RecordPlaceRefusal(const QString &recordPath, const RunRequest &request);
