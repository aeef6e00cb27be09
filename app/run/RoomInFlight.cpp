// How the purge walk makes room for its next file among the files in
// flight (Run::MakeRoomInFlight). The lines stay in walk order: a file done
// before an older one keeps its line back until the older one is done. But
// only files still being purged count against the number in flight, so a
// slow file at the head does not leave the engine's other threads idle:
// the walk hands over the next file as soon as any file ends. Done files
// may wait behind a slow one, at most as many as files in flight; then the
// walk waits for the oldest.
#include "run/Run.h"

#include <algorithm>
#include <chrono>

namespace {

// As long as the walk waits for whichever file ends first without letting
// events through: the window cannot notice it, and small files end well
// within it. A longer wait is for the oldest file, in an event loop.
constexpr auto kQuickWait = std::chrono::milliseconds(5);

} // namespace

void Run::MakeRoomInFlight(qsizetype limit)
{
    for (;;) {
        // Read before the files are looked at, so that a file ending in
        // between ends the wait below at once.
        const quint64 seen = worker_.JobsDone();
        while (!inFlight_.empty() && inFlight_.front().purge.Finished())
            RetireOldestFile();
        const auto purging = std::count_if(inFlight_.cbegin(), inFlight_.cend(),
                                           [](const FileInFlight &file) { return !file.purge.Finished(); });
        const bool tooMany = purging >= limit;
        if (!tooMany && qsizetype(inFlight_.size()) < 2 * limit)
            return;
        if (tooMany && worker_.WaitForJobDone(seen, kQuickWait))
            continue;
        RetireOldestFile();
    }
}
