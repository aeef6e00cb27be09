/*
 * Turns the text of a path into a target, a folder plus a file specification, or into a refusal
 * that carries its reason. A single path is made absolute, its folder part is resolved by the
 * kernel, and what the last name is then decides the result. A list of files goes through the same
 * reading one path at a time and must end in one common folder. Failures travel back as values,
 * with ok left false and a sentence in error. Nothing is kept between calls, so a result describes
 * the file system only as it was when asked.
 */
#include "run/RunTarget.h"

#include "platform/FolderEntries.h"
#include "platform/HeldFolder.h"
#include "run/FolderReading.h"
#include "platform/NameBytes.h"

#include <QDir>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

PathTarget Refused(const QString &error)
{
    PathTarget target;
    target.error = error;
    return target;
}

// The caller has already found resolved to be a directory. The root already ends with a slash and
// stays "/", while "/home/a" becomes "/home/a/".
PathTarget Folder(const QByteArray &resolved)
{
    PathTarget target;
    target.ok = true;
    const QString path = NameText(resolved);
    target.strDirpath = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    target.strFilespec = QStringLiteral("*.*");
    return target;
}

// ENOTDIR counts as missing too: it arises when a path goes on below something that is not a
// folder, as in "/a.txt/b".
QString NotReached(const QString &shown, int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return shown + QStringLiteral(" does not exist.");
    return shown + QStringLiteral(": ") + SystemErrorText(error) + QLatin1Char('.');
}

// The kernel's own reading of path: every link followed and every ".." taken
// from where the links led, never from the text.
bool Resolve(const QByteArray &path, QByteArray *resolved, int *error)
{
    // realpath fills at most PATH_MAX bytes, the closing null included; a longer result fails with
    // ENAMETOOLONG. On failure resolved stays untouched, on success error does.
    char buffer[PATH_MAX];
    if (!::realpath(path.constData(), buffer)) {
        *error = errno;
        return false;
    }
    *resolved = QByteArray(buffer);
    return true;
}

PathTarget ResolvedFolder(const QByteArray &path, const QString &shown)
{
    QByteArray resolved;
    int error = 0;
    if (!Resolve(path, &resolved, &error))
        return Refused(NotReached(shown, error));
    struct stat st;
    if (::stat(resolved.constData(), &st) != 0)
        return Refused(NotReached(shown, errno));
    if (!S_ISDIR(st.st_mode))
        return Refused(shown + QStringLiteral(" is not a folder."));
    return Folder(resolved);
}

} // namespace

PathTarget TargetOfPath(const QString &given)
{
    if (given.isEmpty())
        return Refused(QStringLiteral("No file or folder was given."));
    QByteArray path = NameBytes(given);
    if (!path.startsWith('/'))
        path = NameBytes(QDir::currentPath()) + '/' + path;
    // Taken before the trailing slashes are cut, so a message shows the path as it was given, made
    // absolute.
    const QString shown = NameText(path);

    // A trailing slash, "." or ".." at the end name a folder, and the kernel
    // follows a link there: the whole path is the folder's.
    const bool endsWithSlash = path.endsWith('/');
    // Stops at one character, so "/a//" becomes "/a" but "//" becomes "/" and never an empty path.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    if (endsWithSlash || name.isEmpty() || name == "." || name == "..")
        return ResolvedFolder(path, shown);

    // The folder part as the kernel resolves it ("lx/up/.." is where the
    // link lx/up leads, then up one); the last name is looked at, not
    // followed.
    QByteArray folder;
    int error = 0;
    // For "/a.txt" the slash is at 0 and left(0) would be empty, which realpath refuses with
    // ENOENT; the root is passed instead.
    if (!Resolve(slash == 0 ? QByteArray("/") : path.left(slash), &folder, &error))
        return Refused(NotReached(shown, error));
    const QByteArray full = folder == "/" ? folder + name : folder + '/' + name;

    struct stat st;
    if (::lstat(full.constData(), &st) != 0)
        return Refused(NotReached(shown, errno));
    // No second resolving is needed: the folder part is already resolved and lstat has just shown
    // that the last name is no link.
    if (S_ISDIR(st.st_mode))
        return Folder(full);
    if (S_ISLNK(st.st_mode)) {
        // The folder chosen to start in may be reached through a link, as in
        // the window; a link to a file is never followed.
        struct stat target;
        // stat follows the link where lstat did not. A dangling link makes it fail and so ends in
        // the refusal below.
        if (::stat(full.constData(), &target) == 0 && S_ISDIR(target.st_mode))
            return ResolvedFolder(full, shown);
        return Refused(NameText(full) + QStringLiteral(" is a symbolic link; a link is never followed to a file."));
    }
    if (!S_ISREG(st.st_mode))
        return Refused(NameText(full) + QStringLiteral(" is not a regular file or a folder."));

    // Only regular files get this far. A folder's name goes into strDirpath, not into the
    // specification, so it may hold these characters.
    const QString nameText = NameText(name);
    if (nameText.contains(QLatin1Char('*')) || nameText.contains(QLatin1Char('?')))
        return Refused(QStringLiteral("The name of ") + NameText(full)
                       + QStringLiteral(" holds * or ?, which a file specification takes as a pattern that may "
                                        "match other files too; choose its folder and a pattern instead."));
    PathTarget target;
    target.ok = true;
    target.singleFile = true;
    target.strDirpath = NameText(folder == "/" ? folder : folder + '/');
    target.strFilespec = nameText;
    return target;
}

SeveralFilesTarget TargetOfFiles(const QStringList &paths)
{
    SeveralFilesTarget several;
    QStringList folders;
    for (const QString &path : paths) {
        // The first path refused ends the loop, and its reason becomes the reason for the whole
        // selection.
        const PathTarget target = TargetOfPath(path);
        if (!target.ok) {
            several.error = target.error;
            return several;
        }
        if (!target.singleFile) {
            several.error = QStringLiteral("Quillon takes one folder, or several files of one folder, as its "
                                           "target, and %1 is a folder. Choose the folder alone, or the files "
                                           "alone.")
                                .arg(target.strDirpath);
            return several;
        }
        // Folders are compared after resolving, so "/x/a" and "/x/../x/b" both give "/x/" and
        // count as one folder.
        if (!folders.contains(target.strDirpath))
            folders << target.strDirpath;
        const QByteArray name = NameBytes(target.strFilespec);
        if (!several.fileNames.contains(name))
            several.fileNames << name;
    }
    // Each accepted path contributes a folder, so the list is empty only when paths was.
    if (folders.size() != 1) {
        several.fileNames.clear();
        several.error = folders.isEmpty()
            ? QStringLiteral("No file or folder was given.")
            : QStringLiteral("Quillon takes several files as its target when they are in one folder, and these "
                             "are in %1 folders. Choose the files of one folder, or purge them with "
                             "quillon --purge on a terminal.")
                  .arg(folders.size());
        return several;
    }
    several.ok = true;
    several.strDirpath = folders.first();
    return several;
}

qint64 CountNamedFiles(const QString &folder, const QList<QByteArray> &names, QString *error)
{
    const FolderReading reading = ReadFolder(HeldFolder::Open(NameBytes(folder), FolderLink::Follow));
    if (!reading.ok) {
        *error = reading.error;
        return -1;
    }
    qint64 count = 0;
    // Counts entries of names, not distinct files: a name listed twice counts twice, so callers
    // pass each name once.
    for (const QByteArray &name : names)
        count += reading.files.contains(name) ? 1 : 0;
    return count;
}

bool IsRootFolder(const QString &folder)
{
    QByteArray resolved;
    int error = 0;
    // A folder that cannot be resolved gives false, the same answer as one that is not the root.
    return Resolve(NameBytes(folder), &resolved, &error) && resolved == "/";
}

QString RootFolderRefusal()
{
    return QStringLiteral("The root folder / is never purged: a purge there would reach the whole system. "
                          "Choose a folder below it.");
}
