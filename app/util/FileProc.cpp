#include "util/FileProc.h"

#include "platform/ExistingPath.h"
#include "platform/FileSystemStat.h"
#include "platform/FolderEntries.h"
#include "platform/MountTable.h"
#include "platform/NameBytes.h"
#include "util/NameMatching.h"
#include "util/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <optional>

namespace {

struct VolumeOfPath {
    MountEntry volume;
    ExistingPath existing;
};

// Which volume holds path; nullopt with the failure value of AvailableSpaceOf.
std::optional<VolumeOfPath> FindVolume(const QString &absolutePath, qint64 *failure)
{
    const std::optional<ExistingPath> existing = NearestExistingPath(absolutePath);
    if (!existing) {
        *failure = -2;
        return std::nullopt;
    }
    const std::optional<QList<MountEntry>> table = ReadMountTable();
    if (!table) {
        *failure = -1;
        return std::nullopt;
    }
    const MountEntry *volume = MountHolding(*table, existing->canonicalPath, existing->device);
    if (!volume) {
        *failure = -2;
        return std::nullopt;
    }
    return VolumeOfPath{*volume, *existing};
}

QString Absolute(const QString &path)
{
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString WithFinalSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

bool FileExistsAt(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.exists())
        return !info.isDir();
    return info.isSymLink();
}

QString NewFileNameInFolder(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    QString candidate = WithFinalSeparator(folder) + QLatin1Char('A');
    while (FileExistsAt(candidate)) {
        const QChar last = candidate.back();
        if (last.unicode() >= u'Z')
            candidate += QLatin1Char('A');
        else
            candidate.back() = QChar(last.unicode() + 1);
    }
    return candidate;
}

QString NextFreeFileName(const QString &path)
{
    static const QString excluded = QStringLiteral("\"><:./\\*?cmets");
    if (path.isEmpty())
        return QString();
    QString candidate = path;
    for (;;) {
        uint code = candidate.back().unicode() + 1;
        while (code < 256 && excluded.contains(QChar(char16_t(code))))
            ++code;
        // Only the 8-bit codes are stepped through, and 255 stays unused.
        if (code >= 255)
            return QString();
        candidate.back() = QChar(char16_t(code));
        if (!FileExistsAt(candidate))
            return candidate;
    }
}

qint64 CountMatchingFiles(const QString &folder, const QString &filespec, int *error, qint64 *leftForDot)
{
    qint64 count = 0;
    qint64 passedOver = 0;
    const bool read = ForEachFolderEntry(
        folder,
        [&](const FolderEntry &entry) {
            if (entry.kind != EntryKind::File)
                return;
            // Matched as the walks match it, so the count is what a run walks.
            const QString name = NameText(entry.bytes);
            if (MatchesFilespec(name, filespec, NativePathStyle.caseSensitive))
                ++count;
            else if (LeftForItsDot(name, filespec, NativePathStyle.caseSensitive))
                ++passedOver;
        },
        error);
    if (!read)
        return -1;
    if (leftForDot)
        *leftForDot += passedOver;
    return count;
}

qint64 CountSubfolders(const QString &folder)
{
    qint64 count = 0;
    const bool read = ForEachFolderEntry(folder, [&](const FolderEntry &entry) {
        if (entry.kind == EntryKind::Folder)
            ++count;
    });
    return read ? count : -1;
}

QString DriveOfPath(const QString &path)
{
    qint64 failure = 0;
    const std::optional<VolumeOfPath> found = FindVolume(Absolute(path), &failure);
    return found ? found->volume.mountPoint : QString();
}

QString FirstFixedDrive()
{
    return DriveOfPath(QDir::homePath());
}

int DriveTypeOf(const QString &path)
{
    qint64 failure = 0;
    const std::optional<VolumeOfPath> found = FindVolume(Absolute(path), &failure);
    if (!found)
        return DriveTypeFailure;
    return VolumeDriveType(found->volume);
}

qint64 AvailableSpaceOf(const QString &path)
{
    // Like a drive name, only a full path names a volume.
    if (!path.startsWith(QLatin1Char('/')))
        return -2;
    qint64 failure = 0;
    const std::optional<VolumeOfPath> found = FindVolume(path, &failure);
    if (!found)
        return failure;
    const std::optional<FileSystemStat> stat = StatFileSystem(found->existing.canonicalPath);
    if (!stat)
        return -3;
    return stat->bytesAvailable;
}

bool DriveAccessible(const QString &path)
{
    return AvailableSpaceOf(path) >= 0;
}

int ClusterSize(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (!trimmed.startsWith(QLatin1Char('/')))
        return -1;
    const std::optional<ExistingPath> existing = NearestExistingPath(trimmed);
    if (!existing)
        return 512;
    const std::optional<FileSystemStat> stat = StatFileSystem(existing->canonicalPath);
    if (!stat || stat->fragmentSize <= 0 || stat->fragmentSize > INT_MAX)
        return 512;
    return int(stat->fragmentSize);
}

QList<VolumeInfo> ListVolumes()
{
    const std::optional<QList<MountEntry>> table = ReadMountTable();
    if (!table)
        return {};
    QList<VolumeInfo> volumes;
    for (const MountEntry &entry : *table) {
        if (IsPseudoFileSystem(entry))
            continue;
        // A later mount on the same point hides the earlier one.
        auto same = std::find_if(volumes.begin(), volumes.end(),
                                 [&](const VolumeInfo &v) { return v.mountPoint == entry.mountPoint; });
        const VolumeInfo info{entry.mountPoint, entry.fsType, entry.source};
        if (same != volumes.end())
            *same = info;
        else
            volumes.append(info);
    }
    std::sort(volumes.begin(), volumes.end(),
              [](const VolumeInfo &a, const VolumeInfo &b) { return a.mountPoint < b.mountPoint; });
    return volumes;
}
