// The program's binding to the overwrite engine. libpurgelib.so is loaded at
// the first engine call from the folder of the running executable or, in an
// installed program, from its private library folder beside that (never
// through the library search path, so nothing in the environment can put
// another library in its place), and its progress-reporting purge is bound by
// its exported name. The engine keeps its buffers in static storage, so calls
// are serialised here: at most one engine call runs at any moment, whichever
// thread makes it.
#pragma once

#include "purgelib.h"

#include <QString>

using EnginePurgeFunction = decltype(&qn_purge_file_progress);

// Where the program loads the engine from: its own folder when the engine lies
// there (a build), else the installed private folder relative to it.
QString EngineLibraryPath();

// The file the engine was actually loaded from; empty before the first call.
QString LoadedEngineLibraryPath();

// Loads and binds the engine unless done already. On failure returns false
// and gives the loader's description of the failure.
bool BindEngine(QString *failure);

// One engine call, waiting first for any call still running. The engine must
// have been bound (BindEngine true).
int32_t CallEngine(const QByteArray &path, int32_t purgeType, int32_t repetitions,
                   int32_t deleteAfter, int32_t purgeSlack, int32_t clusterSize,
                   qn_progress_fn progress, void *context);

// Lets a test stand in for the engine (to see the arguments it receives);
// nullptr brings back the real one. Returns the function it replaced.
EnginePurgeFunction SetEngineForTesting(EnginePurgeFunction function);
