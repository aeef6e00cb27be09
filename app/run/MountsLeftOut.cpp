/*
 * Filters the mount table down to the topmost points a walk from the folder would not enter, and
 * words them as one note; each step that yields nothing ends in an empty text.
 */
#include "run/MountsLeftOut.h"

#include "platform/NameBytes.h"
#include "platform/SystemFileSystem.h"

#include <QStringList>

#include <algorithm>

#include <climits>
#include <cstdlib>

QList<QByteArray> MountPointsLeftOut(const QByteArray &folder, const QList<MountEntry> &table, bool crossMounts)
{
    // The closing slash keeps siblings out: "/srv/chroot/" does not begin "/srv/chroot-other". The
    // root stays "/" and does not become "//".
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    QList<QByteArray> leftOut;
    for (const MountEntry &entry : table) {
        const QByteArray &point = entry.mountPointBytes;
        if (!point.startsWith(prefix) || point.size() == prefix.size())
            continue;
        // A mount passed over here is not kept, so a system file system below it is still named.
        if (crossMounts && !IsSystemFileSystemType(entry.fsType))
            continue;
        // Once "/srv/chroot/home" is kept, "/srv/chroot/home/ann/stick" is dropped, and so is a
        // second mount on the same point.
        const bool below = std::any_of(leftOut.cbegin(), leftOut.cend(), [&point](const QByteArray &kept) {
            return point == kept || point.startsWith(kept + '/');
        });
        if (!below)
            leftOut.append(point);
    }
    return leftOut;
}

QString MountsLeftOutNote(const QString &folder, bool subfolders, bool crossMounts)
{
    if (!subfolders)
        return QString();
    char resolved[PATH_MAX];
    // The table is matched by path text, so a folder named through a link must be resolved first
    // or no prefix would fit.
    if (!::realpath(NameBytes(folder).constData(), resolved))
        return QString();
    const std::optional<QList<MountEntry>> table = ReadMountTable();
    if (!table)
        return QString();
    const QList<QByteArray> points = MountPointsLeftOut(QByteArray(resolved), *table, crossMounts);
    if (points.isEmpty())
        return QString();
    QStringList shown;
    for (const QByteArray &point : points)
        shown << ShownName(point);
    const QString what = points.size() == 1 ? QStringLiteral("1 folder below this folder is another mount")
                                            : QString::number(points.size())
                                                  + QStringLiteral(" folders below this folder are other mounts");
    return what + QStringLiteral(" or a system file system and will not be entered: ") + shown.join(QStringLiteral(", "))
        + QLatin1Char('.');
}
