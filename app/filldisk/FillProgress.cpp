#include "filldisk/FillProgress.h"

#include <algorithm>
#include <cmath>

FillProgress FillProgressOf(qint64 freeAtStart, qint64 freeNow, qint64 elapsedMs)
{
    FillProgress progress;
    if (freeAtStart <= 0)
        return progress;
    // Another program freeing space makes the volume look emptier than at
    // the start; root's fill goes on into the room kept from users, which
    // the free space never shows. Neither moves the bar out of its range.
    progress.taken = std::clamp<qint64>(freeAtStart - freeNow, 0, freeAtStart);
    progress.permille = int(double(progress.taken) / double(freeAtStart) * 1000.0);
    if (progress.taken > 0 && elapsedMs >= FirstEstimateMs) {
        const double left = double(freeAtStart - progress.taken);
        progress.secondsLeft = std::llround(left * double(elapsedMs) / double(progress.taken) / 1000.0);
    }
    return progress;
}
