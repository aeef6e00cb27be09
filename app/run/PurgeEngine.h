// The program's binding to the overwrite engine. libpurgelib.so is loaded at
// the first engine call from the folder of the running executable or, in an
// installed program, from its private library folder beside that (never
// through the library search path, so nothing in the environment can put
// another library in its place), and its progress-reporting purge is bound by
// its exported name: the call that also tells the system error of a failure
// (qn_purge_file_ex) where the library has it, the progress call otherwise.
// The engine is reentrant: calls on different files may
// run at the same time on different threads. A stand-in that a test puts in
// its place is called one at a time unless the test says it may overlap.
#pragma once

#include "purgelib.h"

#include <QString>

using EnginePurgeFunction = decltype(&qn_purge_file_progress);
using EnginePurgeExFunction = decltype(&qn_purge_file_ex);

// Where the program loads the engine from: its own folder when the engine lies
// there (a build), else the installed private folder relative to it.
QString EngineLibraryPath();

// The file the engine was actually loaded from; empty before the first call.
QString LoadedEngineLibraryPath();

// The version of the engine at EngineLibraryPath ("2.3.0"), asked of the
// library itself whether or not a test stands in for it; empty when it
// cannot be loaded or does not tell.
QString EngineVersionText();

// Loads and binds the engine unless done already. On failure returns false
// and gives the loader's description of the failure.
bool BindEngine(QString *failure);

// One engine call. The engine must have been bound (BindEngine true). With a
// stand-in that may not overlap, waits first for any call still running.
// report, when given, receives what the engine tells beyond the code; an
// engine (or stand-in) without the extended call fills in the result alone,
// with system error 0 and no failed step.
int32_t CallEngine(const QByteArray &path, int32_t purgeType, int32_t repetitions,
                   int32_t deleteAfter, int32_t purgeSlack, int32_t clusterSize,
                   qn_progress_fn progress, void *context, qn_purge_report *report = nullptr);

// Whether calls on different files may run at the same time: always with
// the real engine; with a stand-in, as its test said.
bool EngineCallsMayOverlap();

enum class EngineOverlap { OneAtATime, Allowed };

// Lets a test stand in for the engine (to see the arguments it receives);
// nullptr brings back the real one. Returns the function it replaced.
EnginePurgeFunction SetEngineForTesting(EnginePurgeFunction function,
                                        EngineOverlap overlap = EngineOverlap::OneAtATime);

// The same for a stand-in of the extended call; it takes precedence over a
// stand-in of the progress call while set.
EnginePurgeExFunction SetEngineExForTesting(EnginePurgeExFunction function,
                                            EngineOverlap overlap = EngineOverlap::OneAtATime);
