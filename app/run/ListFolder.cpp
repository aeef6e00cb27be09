// The listing walk: every file a purge would touch, with its size, folder by
// folder (a folder's files first, then each subfolder finished before the
// next). Each folder is read once; its counts and its walk use that reading.
#include "run/Run.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString PassedOverLine(const QString &name, const FileSize &size)
{
    switch (size.outcome) {
    case FileSize::Vanished:
        return name + QStringLiteral(": gone before its size could be read, passed over.") + kCrLf;
    case FileSize::NotRegular:
        return name + QStringLiteral(": no longer a regular file, passed over.") + kCrLf;
    default:
        return name + QStringLiteral(": size cannot be read (") + size.error + QStringLiteral("), passed over.")
            + kCrLf;
    }
}

} // namespace

void Run::ListFolder(const QString &folderPath, const QString &filespec, FolderLink link)
{
    const EnteredFolder entered = EnterFolder(folderPath, filespec, link);
    const QString &folder = entered.path;
    const FolderReading &reading = entered.reading;
    if (!reading.ok)
        return;

    const QStringList &matching = entered.matching;

    if (!matching.isEmpty()) {
        if (!WriteReport(folder + kCrLf)) {
            ListingReportFull();
            return;
        }
        ++intLineCount;
        for (const QString &name : matching) {
            const FileSize size = SizeOfFile(folder + name);
            QString line;
            if (size.outcome == FileSize::Ok) {
                line = name + QStringLiteral(" (") + locale_.toString(size.bytes) + QStringLiteral(" bytes)   ")
                    + kCrLf;
            } else {
                line = PassedOverLine(name, size);
            }
            if (!WriteReport(line)) {
                ListingReportFull();
                return;
            }
            ++intLineCount;
            if (size.outcome == FileSize::Ok) {
                ++intFileCount;
                lngTotalBytes += size.bytes;
            }
            CheckPauseStop();
            if (blnStop)
                return;
        }
        if (!WriteReport(kCrLf)) {
            ListingReportFull();
            return;
        }
        ++intLineCount;
    }

    if (!request_.blnSubdirectories)
        return;
    for (const QString &subfolder : reading.subfolders) {
        strNextDirPath = folder + subfolder;
        ListFolder(strNextDirPath, filespec, FolderLink::Refuse);
        CheckPauseStop();
        if (blnStop)
            return;
    }
}
