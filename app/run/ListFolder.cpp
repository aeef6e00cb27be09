// The listing walk: every file a purge would touch, with its size, folder by
// folder (a folder's files first, then each subfolder finished before the
// next). Each folder is held open and read once; its counts and its walk use
// that reading, and each subfolder is entered through it.
#include "run/Run.h"

#include "platform/LineBreak.h"
#include "platform/NameBytes.h"
#include "run/PurgeOneFile.h"

namespace {

QString PassedOverLine(const QString &name, const FileSize &size)
{
    switch (size.outcome) {
    case FileSize::Ok:
        return name + HardLinkText(size.links - 1, QStringLiteral("passed over")) + kCrLf;
    case FileSize::Vanished:
        return name + QStringLiteral(": gone before its size could be read, passed over.") + kCrLf;
    case FileSize::NotRegular:
        return name + QStringLiteral(": no longer a regular file, passed over.") + kCrLf;
    case FileSize::MountPoint:
        return name + QStringLiteral(": a mount point, passed over.") + kCrLf;
    default:
        return name + QStringLiteral(": size cannot be read (") + size.error + QStringLiteral("), passed over.")
            + kCrLf;
    }
}

} // namespace

void Run::ListFolder(HeldFolder &held, const QByteArray &folder, const QString &filespec)
{
    const EnteredFolder entered = EnterFolder(held, folder, filespec);
    const QString &shownFolder = entered.shown;
    const FolderReading &reading = entered.reading;
    if (!reading.ok)
        return;

    const QList<QByteArray> &matching = entered.matching;

    if (!matching.isEmpty()) {
        if (!WriteReport(shownFolder + kCrLf)) {
            ListingReportFull();
            return;
        }
        ++result_.intLineCount;
        for (const QByteArray &name : matching) {
            host_.FileTakenUp(ShownName(folder + name));
            const FileSize size = SizeOfFile(held, name);
            // A file with other names is left alone by a purge (they may lie
            // outside the target), so it is not listed as one it would touch.
            const bool listed = size.outcome == FileSize::Ok && size.links <= 1;
            QString line;
            if (listed) {
                // Counted before its line: a line that no longer fits the
                // report still leaves the file counted.
                ++result_.intFileCount;
                line = ShownName(name) + QStringLiteral(" (") + locale_.toString(size.bytes)
                    + QStringLiteral(" bytes)   ") + kCrLf;
            } else {
                line = PassedOverLine(ShownName(name), size);
            }
            if (!WriteReport(line)) {
                ListingReportFull();
                return;
            }
            ++result_.intLineCount;
            if (listed)
                result_.lngTotalBytes += size.bytes;
            if (CheckPauseStop() == WalkGoesOn::No)
                return;
        }
        if (!WriteReport(kCrLf)) {
            ListingReportFull();
            return;
        }
        ++result_.intLineCount;
    }

    if (!request_.blnSubdirectories)
        return;
    for (const SubfolderEntry &subfolder : reading.subfolders) {
        const QByteArray path = folder + subfolder.name;
        result_.strNextDirPath = NameText(path);
        {
            HeldFolder inner = HeldFolder::OpenSubfolder(held, subfolder.name, subfolder.identity);
            if (!inner.IsHeld()) {
                ListFolder(inner, path + '/', filespec);   // its line says why
            } else if (MayEnter(&held, inner, path + '/')) {
                Descend(inner);
                ListFolder(inner, path + '/', filespec);
                if (!Ascend(held, inner, folder))
                    return;
            }
        }
        if (CheckPauseStop() == WalkGoesOn::No)
            return;
    }
}
