/*
 * Wraps the engine's purge function so that an action runs once from inside the purge of a chosen
 * file. The constructor stores name and action before it installs HookedEngine, whose progress
 * callback fires the action and then calls the caller's own. The state is shared by the whole
 * file, so only one hook may live at a time.
 */
#include "run/testing/EngineHook.h"

#include "run/PurgeEngine.h"

#include <QFile>

#include <atomic>
#include <dlfcn.h>

namespace {

EnginePurgeExFunction realEngine = nullptr;
QByteArray hookedName;
std::function<void()> hookAction;
std::atomic<bool> fired{false};

struct Forward {
    qn_progress_fn progress;
    void *context;
    bool hooked;
};

void OnProgress(int64_t done, int64_t total, void *context)
{
    auto *forward = static_cast<Forward *>(context);
    // The exchange lets a single callback through, even if the engine reports from several
    // threads.
    if (forward->hooked && !fired.exchange(true))
        hookAction();
    if (forward->progress)
        forward->progress(done, total, forward->context);
}

// The extended call, as the program makes it (with the read-back it asks for).
int32_t HookedEngine(const char *path, int32_t type, int32_t repetitions, int32_t deleteAfter, int32_t slack,
                     int32_t cluster, qn_progress_fn progress, void *context, qn_purge_report *report)
{
    if (!realEngine)
        return -1;
    Forward forward{progress, context, QByteArray(path).endsWith(hookedName)};
    return realEngine(path, type, repetitions, deleteAfter, slack, cluster, OnProgress, &forward, report);
}

} // namespace

EngineHook::EngineHook(const QByteArray &fileName, std::function<void()> action)
{
    // The slash makes the whole name match: /x/a.txt ends with /a.txt, /x/ba.txt does not.
    hookedName = '/' + fileName;
    hookAction = std::move(action);
    fired = false;
    if (!realEngine) {
        // The library the program loads; opened again, it is the same one.
        void *library = ::dlopen(QFile::encodeName(EngineLibraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
        if (library)
            realEngine = reinterpret_cast<EnginePurgeExFunction>(::dlsym(library, "qn_purge_file_ex"));
    }
    SetEngineExForTesting(HookedEngine);
}

EngineHook::~EngineHook()
{
    SetEngineExForTesting(nullptr);
    hookAction = nullptr;
}

bool EngineHook::Fired() const
{
    return fired;
}

bool EngineHook::Ready() const
{
    return realEngine != nullptr;
}
