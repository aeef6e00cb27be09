#include "run/OwnProgramFiles.h"

#include "run/PurgeEngine.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

namespace {

bool SameFile(const QByteArray &a, const struct stat &sa, bool haveA, const QString &b)
{
    if (b.isEmpty())
        return false;
    const QByteArray bb = QFile::encodeName(b);
    if (a == bb)
        return true;
    struct stat sb;
    if (!haveA || ::stat(bb.constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

QString OwnExecutablePath()
{
    return QCoreApplication::applicationFilePath();
}

bool IsOwnProgramFile(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat sp;
    const bool haveStat = ::stat(p.constData(), &sp) == 0;
    return SameFile(p, sp, haveStat, OwnExecutablePath())
        || SameFile(p, sp, haveStat, EngineLibraryPath())
        || SameFile(p, sp, haveStat, LoadedEngineLibraryPath());
}
