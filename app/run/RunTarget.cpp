#include "run/RunTarget.h"

#include "platform/FolderEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

PathTarget Refused(const QString &error)
{
    PathTarget target;
    target.error = error;
    return target;
}

PathTarget Folder(const QString &path)
{
    PathTarget target;
    target.ok = true;
    target.strDirpath = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    target.strFilespec = QStringLiteral("*.*");
    return target;
}

} // namespace

PathTarget TargetOfPath(const QString &given)
{
    if (given.isEmpty())
        return Refused(QStringLiteral("No file or folder was given."));
    const QString path = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    const QByteArray bytes = QFile::encodeName(path);

    struct stat st;
    if (::lstat(bytes.constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Refused(path + QStringLiteral(" does not exist."));
        return Refused(path + QStringLiteral(": ") + SystemErrorText(error) + QLatin1Char('.'));
    }
    if (S_ISDIR(st.st_mode))
        return Folder(path);
    if (S_ISLNK(st.st_mode)) {
        // The folder chosen to start in may be reached through a link, as in
        // the window; a link to a file is never followed.
        struct stat target;
        if (::stat(bytes.constData(), &target) == 0 && S_ISDIR(target.st_mode))
            return Folder(path);
        return Refused(path + QStringLiteral(" is a symbolic link; a link is never followed to a file."));
    }
    if (!S_ISREG(st.st_mode))
        return Refused(path + QStringLiteral(" is not a regular file or a folder."));

    const QFileInfo file(path);
    const QString name = file.fileName();
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')))
        return Refused(QStringLiteral("The name of ") + path
                       + QStringLiteral(" holds * or ?, which a file specification takes as a pattern that may "
                                        "match other files too; choose its folder and a pattern instead."));
    PathTarget target;
    target.ok = true;
    target.singleFile = true;
    target.strDirpath = file.path() == QLatin1String("/") ? QStringLiteral("/") : file.path() + QLatin1Char('/');
    target.strFilespec = name;
    return target;
}
