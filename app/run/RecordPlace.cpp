/*
 * Decides whether a run's record may be written at a given path, and returns the reason as text
 * when it may not. RecordPlaceRefusal splits a request into single targets and hands each to
 * RefusalForOneTarget, stopping at the first refusal. That function first settles where the record
 * would really lie, then compares that place with the target by device and inode rather than by
 * spelling. Paths that cannot be looked up have no place and so match nothing.
 */
#include "run/RecordPlace.h"

#include "platform/NameBytes.h"
#include "platform/FolderEntries.h"
#include "run/PurgeConfirmationText.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Place {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Place &other) const { return device == other.device && inode == other.inode; }
};

std::optional<Place> PlaceOf(const QByteArray &path)
{
    // stat, not lstat: a link has the place of what it points to.
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    return Place{st.st_dev, st.st_ino};
}

// The path with every link resolved; empty when it cannot be.
QByteArray Resolved(const QByteArray &path)
{
    // With a null buffer realpath allocates the result, which must be released with free once it
    // is copied.
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return QByteArray();
    QByteArray result(resolved);
    ::free(resolved);
    return result;
}

QString Refusal(const QString &recordPath, const QString &target)
{
    return QStringLiteral("The record %1 would lie inside the purge's target %2; choose a place outside it.")
        .arg(recordPath, target);
}

} // namespace

namespace {

QString RefusalForOneTarget(const QString &recordPath, const RunRequest &request)
{
    if (recordPath.isEmpty())
        return QStringLiteral("No file is named for the record.");
    // Absolute from here on, so a slash is always found below.
    const QByteArray path = NameBytes(QDir::isAbsolutePath(recordPath) ? recordPath
                                                                       : QDir::current().absoluteFilePath(recordPath));
    if (path.endsWith('/'))
        return QStringLiteral("The record %1 names a folder, not a file.").arg(recordPath);

    // The record's folder, resolved; the record itself when it exists (a
    // link is written through to its target).
    const qsizetype slash = path.lastIndexOf('/');
    // For "/log.txt" the slash is at 0 and left(0) would be empty, hence the root by name.
    const QByteArray folderPath = slash == 0 ? QByteArray("/") : path.left(slash);
    const QByteArray folder = Resolved(folderPath);
    if (folder.isEmpty()) {
        // Taken at once, before another call can overwrite errno.
        const int error = errno;
        return QStringLiteral("The folder of the record %1 cannot be reached: %2.")
            .arg(recordPath, SystemErrorText(error));
    }
    struct stat st;
    QByteArray file = (folder == "/" ? folder : folder + '/') + path.mid(slash + 1);
    if (::lstat(file.constData(), &st) == 0) {
        const QByteArray through = Resolved(file);
        if (!through.isEmpty())
            file = through;
        if (::stat(file.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return QStringLiteral("The record %1 is not a regular file.").arg(recordPath);
    }
    // Split again, since following a link may have led to another folder: a record /home/log
    // linked to /data/run.txt lies in /data.
    const qsizetype fileSlash = file.lastIndexOf('/');
    const QByteArray fileFolder = fileSlash == 0 ? QByteArray("/") : file.left(fileSlash);
    if (::access(fileFolder.constData(), W_OK) != 0) {
        const int error = errno;
        return QStringLiteral("The record %1 cannot be written there: %2.").arg(recordPath, SystemErrorText(error));
    }

    QString startText = request.strDirpath;
    if (!startText.endsWith(QLatin1Char('/')))
        startText += QLatin1Char('/');
    const QByteArray start = NameBytes(startText);
    // Only a single name without subfolders narrows the target to one file; a pattern makes the
    // whole start folder the target.
    const bool oneFile = !request.blnSubdirectories && !IsMultipleFiles(request.strFilespec);
    if (oneFile) {
        const std::optional<Place> target = PlaceOf(start + NameBytes(request.strFilespec));
        const std::optional<Place> record = PlaceOf(file);
        // Both must exist to be compared. A hard link to the target has the same inode and is
        // refused as well.
        if (target && record && *target == *record)
            return Refusal(recordPath, startText + request.strFilespec);
        return QString();
    }

    const std::optional<Place> target = PlaceOf(start);
    if (!target)
        return QString();   // nothing there to purge, nothing to protect
    // The record's folder, then (with subfolders) each folder above it.
    QByteArray above = fileFolder;
    for (;;) {
        // target holds a value here, so a folder whose lookup fails compares unequal and the climb
        // goes on.
        if (PlaceOf(above) == target)
            return Refusal(recordPath, startText);
        // Without subfolders only the record's own folder matters. The root is compared before the
        // loop ends on it.
        if (!request.blnSubdirectories || above == "/")
            break;
        // Cutting the text is enough to climb because the path is already resolved: /data/x, then
        // /data, then /.
        const qsizetype up = above.lastIndexOf('/');
        above = up <= 0 ? QByteArray("/") : above.left(up);
    }
    return QString();
}

} // namespace

// Several targets: each checked as if it were the run's one target, files
// chosen one by one each as a single file.
QString RecordPlaceRefusal(const QString &recordPath, const RunRequest &request)
{
    if (request.targets.isEmpty())
        return RefusalForOneTarget(recordPath, request);
    RunRequest one = request;
    one.targets.clear();
    for (const RunTargetItem &part : request.targets) {
        one.strDirpath = part.strDirpath;
        QStringList filespecs{part.strFilespec};
        if (!part.fileNames.isEmpty()) {
            filespecs.clear();
            // Chosen files are single names, so the subfolder rule must not widen them to their
            // folder.
            one.blnSubdirectories = false;
            for (const QByteArray &name : part.fileNames)
                filespecs << NameText(name);
        } else {
            // Set again for each such part, since an earlier part with chosen files may have
            // turned it off.
            one.blnSubdirectories = request.blnSubdirectories;
        }
        for (const QString &filespec : std::as_const(filespecs)) {
            one.strFilespec = filespec;
            const QString refusal = RefusalForOneTarget(recordPath, one);
            if (!refusal.isEmpty())
                return refusal;
        }
    }
    return QString();
}
