// The listing walk: every file a purge would touch, with its size, folder by
// folder (a folder's files first, then each subfolder finished before the
// next). Each folder is read once; its counts and its walk use that reading.
#include "run/frmReport.h"

#include "run/RunSetup.h"
#include "util/StrProc.h"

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

void frmReport::ListFolder(const QString &folderPath, const QString &filespec, FolderLink link)
{
    QString folder = FormatPathCase(folderPath);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    const FolderReading reading = ReadFolder(folder, link);
    if (!reading.ok) {
        setup_.SetNumFiles(-1);
        if (!WriteReport(QStringLiteral("Folder ") + folder + QStringLiteral(" cannot be read: ") + reading.error
                         + QLatin1Char('.') + kCrLf + kCrLf)) {
            ListingReportFull();
            return;
        }
        intLineCount += 2;
        return;
    }

    QStringList matching;
    for (const QString &name : reading.files) {
        if (MatchesFilespec(name, filespec, true))
            matching.append(name);
    }
    setup_.SetNumFiles(matching.size());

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

    if (!setup_.Subdirectories())
        return;
    for (const QString &subfolder : reading.subfolders) {
        strNextDirPath = folder + subfolder;
        ListFolder(strNextDirPath, filespec, FolderLink::Refuse);
        CheckPauseStop();
        if (blnStop)
            return;
    }
}
