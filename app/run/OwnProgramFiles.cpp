#include "run/OwnProgramFiles.h"

#include "run/PurgeEngine.h"

#include <QCoreApplication>
#include <QFile>

#include <mutex>
#include <sys/stat.h>

namespace {

struct Identity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
};

Identity IdentityOf(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino};
}

bool Same(const Identity &a, const Identity &b)
{
    return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

// The running image and the loaded engine stay the same files for the life
// of the process, whatever later happens to their names, so each is asked
// once: the executable through the kernel's link to the mapped image, the
// engine once it is loaded (until then its path is asked each time).
struct OwnFiles {
    std::mutex lock;
    bool haveExecutable = false;
    QByteArray executablePath;
    Identity executable;
    QByteArray enginePath;
    Identity engine;   // known once the engine is loaded
};

OwnFiles &Own()
{
    static OwnFiles own;
    return own;
}

} // namespace

QString OwnExecutablePath()
{
    return QCoreApplication::applicationFilePath();
}

bool IsOwnProgramFile(const QString &path)
{
    return IsOwnProgramFile(QFile::encodeName(path));
}

namespace {

// file: the identity of the file at path (path itself is compared by name
// too).
bool IsOwn(const QByteArray &path, const Identity &file)
{
    OwnFiles &own = Own();
    std::lock_guard guard(own.lock);
    if (!own.haveExecutable) {
        own.executablePath = QFile::encodeName(OwnExecutablePath());
        own.executable = IdentityOf(QByteArrayLiteral("/proc/self/exe"));
        if (!own.executable.known)
            own.executable = IdentityOf(own.executablePath);
        own.enginePath = QFile::encodeName(EngineLibraryPath());
        own.haveExecutable = true;
    }
    if (!own.engine.known) {
        const QString loaded = LoadedEngineLibraryPath();
        if (!loaded.isEmpty()) {
            own.enginePath = QFile::encodeName(loaded);
            own.engine = IdentityOf(own.enginePath);
        }
    }

    if (!path.isEmpty() && (path == own.executablePath || path == own.enginePath))
        return true;
    const Identity engine = own.engine.known ? own.engine : IdentityOf(own.enginePath);
    return Same(file, own.executable) || Same(file, engine);
}

} // namespace

bool IsOwnProgramFile(const QByteArray &bytes)
{
    return IsOwn(bytes, IdentityOf(bytes));
}

bool IsOwnProgramFileIn(int folderFd, const QByteArray &name)
{
    // As stat through the folder's /proc path would, a link at the end
    // followed, without the kernel's walk through /proc for every file.
    struct stat st;
    const Identity file = ::fstatat(folderFd, name.constData(), &st, 0) == 0
        ? Identity{true, st.st_dev, st.st_ino}
        : Identity{};
    return IsOwn(QByteArray(), file);
}
