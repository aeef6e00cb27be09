/*
 * Turns a picked or typed target into text the setup can hold, or into the message that refuses or
 * explains it. The name helpers work on strings alone, while the folder helpers ask the kernel
 * through open and realpath and hand its errno back to the caller. TypedFolder joins the two
 * kinds: it builds a path, tests it with FolderOpenError, and turns to RealFolder only when the
 * path holds dots. Nothing is kept between calls.
 */
#include "main/TargetChoice.h"

#include "platform/NameBytes.h"
#include "util/NameMatching.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString WithoutFinalSlash(QString path)
{
    // Stopping at one character keeps the root: "/a//" gives "/a", but "/" stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}  // namespace

QString CleanExtension(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QStringLiteral("*.")))
        return trimmed.mid(2);
    if (trimmed.startsWith(QLatin1Char('.')))
        return trimmed.mid(1);
    return trimmed;
}

bool HoldsWildcard(const QString &name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

QString WildcardNameMessage(const QString &name)
{
    return QStringLiteral("The name of the file ") + name
        + QStringLiteral(" contains * or ?, which a file specification reads as wildcards: ")
        + QStringLiteral("chosen as a single file, it would select other files as well.  ")
        + QStringLiteral("Rename the file, then choose it again.");
}

QString OtherFileSelectedBy(const QString &name, const QList<QByteArray> &names)
{
    for (const QByteArray &bytes : names) {
        // The name itself is normally in the list and is passed over by its text; the first other
        // match in list order is returned.
        const QString other = NameText(bytes);
        if (other != name && MatchesFilespec(other, name, true))
            return other;
    }
    return QString();
}

QString OtherFileMessage(const QString &name, const QString &other)
{
    return QStringLiteral("The name of the file ") + name
        + QStringLiteral(", read as a file specification, also selects the file ") + other
        + QStringLiteral(": chosen as a single file, it would select other files as well.  ")
        + QStringLiteral("Rename the file, then choose it again.");
}

int FolderOpenError(const QString &folder)
{
    if (folder.isEmpty())
        return ENOENT;
    int fd;
    do {
        // O_DIRECTORY makes a regular file fail with ENOTDIR. An open interrupted by a signal is
        // tried again, so EINTR is not reported as the folder's error.
        fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

QString RealFolder(const QString &path, int *error)
{
    // Given a null buffer, realpath allocates the result, which must be freed once it has been
    // decoded.
    char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved) {
        if (error)
            *error = errno;
        return QString();
    }
    QString real = QFile::decodeName(resolved);
    std::free(resolved);
    if (!real.endsWith(QLatin1Char('/')))
        real += QLatin1Char('/');
    return real;
}

QString TypedFolder(const QString &typed, const QString &base, int *error)
{
    QString path = typed.trimmed();
    // mid(1) keeps the slash, so "~/docs" becomes the home folder plus "/docs". "~docs" is not
    // expanded and counts as a relative path.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    else if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
        path = base + QLatin1Char('/') + path;
    // Blank input is still empty here and so gives ENOENT, not base. error must not be null, and
    // it is left untouched on success.
    if (const int failure = FolderOpenError(path)) {
        *error = failure;
        return QString();
    }
    // Without dots, links stay in the path as typed and only surplus slashes go: "/a//b/" gives
    // "/a/b", and "/" stays "/".
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (names.contains(QLatin1String(".")) || names.contains(QLatin1String("..")))
        return WithoutFinalSlash(RealFolder(path, error));
    return QLatin1Char('/') + names.join(QLatin1Char('/'));
}

bool SameFolderText(const QString &a, const QString &b)
{
    return WithoutFinalSlash(a) == WithoutFinalSlash(b);
}

QString LinkedFolderMessage(const QString &chosen, const QString &real)
{
    const QString folder = chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
    return QStringLiteral("The folder ") + folder
        + QStringLiteral(" is reached through a symbolic link.  The folder that it leads to, ") + real
        + QStringLiteral(", will be used.");
}
