// How far a fill has come, told by the volume's free space rather than by
// the bytes the fill has written: a volume that compresses, deduplicates or
// keeps room for its own bookkeeping takes more or less than it is given,
// and only its free space says how much is left to fill. The window reads
// the free space as the fill goes and turns it into the bar, the bytes
// shown and the time left here.
#pragma once

#include <QtGlobal>

struct FillProgress {
    qint64 taken = 0;          // of the free space at the start, 0 up to all of it
    int permille = 0;          // taken in thousandths of that space, for the bar
    qint64 secondsLeft = -1;   // -1 while it cannot be told yet
};

// A rate measured over less time than this says more about the page cache
// than about the disk.
inline constexpr qint64 FirstEstimateMs = 2000;

// freeAtStart and freeNow in bytes (freeNow as last read successfully);
// elapsedMs since the fill started.
FillProgress FillProgressOf(qint64 freeAtStart, qint64 freeNow, qint64 elapsedMs);
