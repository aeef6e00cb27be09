// How many files a purge keeps in flight, and which files it purges alone.
// Flushes of different files overlap well on one disk, so small files are
// purged several at once; the figures behind the numbers are in
// docs/purge-run.md (bench/purge/bench_purge and bench_purge_overlap).
#pragma once

#include <QtGlobal>

// Files in flight unless a run asks for fewer. Eight purged small files
// 1.5 to 1.6 times as fast as four, sixteen only 1.2 times as fast again
// while a killed program could leave twice as many files half-overwritten;
// the one disk measured reports itself rotational and gained all the same,
// so the number is the same for every device.
inline constexpr int kFilesInFlight = 8;
// More would only hold more files half-overwritten should the program be
// killed, for no gain the benchmark could measure.
inline constexpr int kMostFilesInFlight = 16;

// True for a file whose purge writes so much (bytes, overwritten
// `overwrites` times in all) that it is purged with no other file in
// flight: it is begun only once every file before it is done, and nothing
// is begun beside it. Overlap would still be faster for it, but a user who
// watches such a file's progress and presses Stop expects every file after
// it to stay as it is.
bool PurgedAlone(qint64 bytes, int overwrites);
