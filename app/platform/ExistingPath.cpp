/*
 * Climbs from a path towards the root until stat succeeds, then resolves the links in that
 * existing part and returns it with the device number from the same stat.
 */
#include "platform/ExistingPath.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

std::optional<ExistingPath> NearestExistingPath(const QString &absolutePath, int *error)
{
    auto fail = [error](int code) -> std::optional<ExistingPath> {
        if (error)
            *error = code;
        return std::nullopt;
    };
    if (!absolutePath.startsWith(QLatin1Char('/')))
        return fail(EINVAL);

    QString path = QDir::cleanPath(absolutePath);
    struct stat st;
    for (;;) {
        const QByteArray native = QFile::encodeName(path);
        if (::stat(native.constData(), &st) == 0)
            break;
        // ENOTDIR climbs too: below a plain file "/a/f", the path "/a/f/x" ends at "/a/f".
        if ((errno != ENOENT && errno != ENOTDIR) || path == QLatin1String("/"))
            return fail(errno);
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // For "/a" the slash is at 0 and left(0) would be empty, so the root is named outright.
        path = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    }

    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return fail(errno);
    return ExistingPath{QFile::decodeName(resolved), quint64(st.st_dev)};
}
