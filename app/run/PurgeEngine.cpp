#include "run/PurgeEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <dlfcn.h>
#include <mutex>
#include <utility>

namespace {

std::mutex bindLock;
EnginePurgeFunction boundEngine = nullptr;
EnginePurgeExFunction boundEngineEx = nullptr;
EnginePurgeFunction testEngine = nullptr;
EnginePurgeExFunction testEngineEx = nullptr;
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

QString EngineVersionText()
{
    const QByteArray path = QFile::encodeName(EngineLibraryPath());
    // Loaded once already, this only counts one more user of it.
    void *library = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return QString();
    QString text;
    using VersionFunction = int32_t (*)();
    if (const auto version = reinterpret_cast<VersionFunction>(::dlsym(library, "qn_engine_version"))) {
        const int32_t number = version();
        if (number > 0)
            text = QStringLiteral("%1.%2.%3").arg(number / 10000).arg(number / 100 % 100).arg(number % 100);
    }
    ::dlclose(library);
    return text;
}

bool BindEngine(QString *failure)
{
    std::lock_guard lock(bindLock);
    if (testEngine || testEngineEx || boundEngine)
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
    // An engine from before the extended call still purges; its failures
    // then come without the system's reason.
    boundEngineEx = reinterpret_cast<EnginePurgeExFunction>(::dlsym(library, "qn_purge_file_ex"));
    Dl_info info;
    if (::dladdr(symbol, &info) != 0 && info.dli_fname)
        loadedFrom = QFile::decodeName(info.dli_fname);
    else
        loadedFrom = QFile::decodeName(path);
    return true;
}

int32_t CallEngine(const QByteArray &path, int32_t purgeType, int32_t repetitions,
                   int32_t deleteAfter, int32_t purgeSlack, int32_t clusterSize,
                   qn_progress_fn progress, void *context, qn_purge_report *report)
{
    EnginePurgeFunction engine;
    EnginePurgeExFunction engineEx;
    bool oneAtATime;
    {
        std::lock_guard lock(bindLock);
        const bool standIn = testEngine || testEngineEx;
        engineEx = standIn ? testEngineEx : boundEngineEx;
        engine = standIn ? testEngine : boundEngine;
        oneAtATime = standIn && !testEngineMayOverlap;
    }
    if (!engine && !engineEx)
        return -1;
    std::unique_lock call(callLock, std::defer_lock);
    if (oneAtATime)
        call.lock();
    if (engineEx) {
        qn_purge_report ignored {};
        if (!report) {
            ignored.size = sizeof ignored;
            report = &ignored;
        }
        return engineEx(path.constData(), purgeType, repetitions, deleteAfter, purgeSlack, clusterSize, progress,
                        context, report);
    }
    const int32_t result =
        engine(path.constData(), purgeType, repetitions, deleteAfter, purgeSlack, clusterSize, progress, context);
    if (report) {
        // The result alone: size says so, as the engine's own report would.
        const uint32_t filled = offsetof(qn_purge_report, system_error);
        if (report->size >= filled) {
            *report = qn_purge_report {};
            report->size = filled;
            report->result = result;
        }
    }
    return result;
}

bool EngineCallsMayOverlap()
{
    std::lock_guard lock(bindLock);
    return !(testEngine || testEngineEx) || testEngineMayOverlap;
}

EnginePurgeFunction SetEngineForTesting(EnginePurgeFunction function, EngineOverlap overlap)
{
    std::lock_guard lock(bindLock);
    testEngineMayOverlap = function && overlap == EngineOverlap::Allowed;
    return std::exchange(testEngine, function);
}

EnginePurgeExFunction SetEngineExForTesting(EnginePurgeExFunction function, EngineOverlap overlap)
{
    std::lock_guard lock(bindLock);
    testEngineMayOverlap = function && overlap == EngineOverlap::Allowed;
    return std::exchange(testEngineEx, function);
}
