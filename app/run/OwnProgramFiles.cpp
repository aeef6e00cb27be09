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

bool IsOwnProgramFile(const QByteArray &bytes)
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

    if (bytes == own.executablePath || bytes == own.enginePath)
        return true;
    const Identity file = IdentityOf(bytes);
    const Identity engine = own.engine.known ? own.engine : IdentityOf(own.enginePath);
    return Same(file, own.executable) || Same(file, engine);
}
