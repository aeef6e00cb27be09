#include "run/PurgeEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <mutex>
#include <utility>

namespace {

std::mutex bindLock;
EnginePurgeFunction boundEngine = nullptr;
EnginePurgeFunction testEngine = nullptr;
bool testEngineMayOverlap = false;
QString loadedFrom;

// Held for the whole of every call to a stand-in that may not overlap.
std::mutex callLock;

} // namespace

QString EngineLibraryPath()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString beside = programFolder + QStringLiteral("/libpurgelib.so");
#ifdef QUILLON_ENGINE_DIR_FROM_BINDIR
    // An installed program keeps the engine in its private library folder, at
    // a place fixed at build time relative to its own folder (so an unpacked
    // or relocated package works too); a build keeps it beside the program.
    // Both places follow from the executable's own location alone. The
    // relative folder comes from the install rules (cmake/Packaging.cmake).
    if (!QFileInfo::exists(beside))
        return QDir::cleanPath(programFolder + QStringLiteral("/" QUILLON_ENGINE_DIR_FROM_BINDIR
                                                              "/libpurgelib.so"));
#endif
    return beside;
}

QString LoadedEngineLibraryPath()
{
    std::lock_guard lock(bindLock);
    return loadedFrom;
}

bool BindEngine(QString *failure)
{
    std::lock_guard lock(bindLock);
    if (testEngine || boundEngine)
        return true;
    const QByteArray path = QFile::encodeName(EngineLibraryPath());
    void *library = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        if (failure)
            *failure = QString::fromLocal8Bit(::dlerror());
        return false;
    }
    void *symbol = ::dlsym(library, "qn_purge_file_progress");
    if (!symbol) {
        if (failure)
            *failure = QString::fromLocal8Bit(::dlerror());
        ::dlclose(library);
        return false;
    }
    boundEngine = reinterpret_cast<EnginePurgeFunction>(symbol);
    Dl_info info;
    if (::dladdr(symbol, &info) != 0 && info.dli_fname)
        loadedFrom = QFile::decodeName(info.dli_fname);
    else
        loadedFrom = QFile::decodeName(path);
    return true;
}

int32_t CallEngine(const QByteArray &path, int32_t purgeType, int32_t repetitions,
                   int32_t deleteAfter, int32_t purgeSlack, int32_t clusterSize,
                   qn_progress_fn progress, void *context)
{
    EnginePurgeFunction engine;
    bool oneAtATime;
    {
        std::lock_guard lock(bindLock);
        engine = testEngine ? testEngine : boundEngine;
        oneAtATime = testEngine && !testEngineMayOverlap;
    }
    if (!engine)
        return -1;
    std::unique_lock call(callLock, std::defer_lock);
    if (oneAtATime)
        call.lock();
    return engine(path.constData(), purgeType, repetitions, deleteAfter, purgeSlack, clusterSize,
                  progress, context);
}

bool EngineCallsMayOverlap()
{
    std::lock_guard lock(bindLock);
    return !testEngine || testEngineMayOverlap;
}

EnginePurgeFunction SetEngineForTesting(EnginePurgeFunction function, EngineOverlap overlap)
{
    std::lock_guard lock(bindLock);
    testEngineMayOverlap = function && overlap == EngineOverlap::Allowed;
    return std::exchange(testEngine, function);
}
