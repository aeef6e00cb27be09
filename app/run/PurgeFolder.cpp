// The purge walk: the listing's order (a folder's files first, then each
// subfolder finished before the next), and for every matching file the
// safety checks, the per-file confirmation, the engine call and the outcome
// on the file's report line. The engine works on a worker thread; the walk
// waits for it in an event loop, so a window host paints, shows the file's
// progress and answers its buttons, which still act only between files.
// After each subfolder the walk removes it when the purge has emptied it and
// the option asks for that, so emptied folders go from the deepest up.
#include "run/Run.h"

#include "run/BackgroundPurge.h"
#include "run/PurgeOneFile.h"
#include "scrambler/ScrambledTexts.h"
#include "scrambler/Scrambling.h"
#include "util/StrProc.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

const QString &ProgressWord()
{
    static const QString word = Unscramble(strScrambledProgressWord);
    return word;
}

// The "Purge query" for a sensitive extension.
QString SensitiveExtensionQuestion(const QString &extension)
{
    const bool vowel = extension.startsWith(u'e') || extension.startsWith(u'i') || extension.startsWith(u'o');
    return QStringLiteral("You have requested to purge a file with a") + (vowel ? QStringLiteral("n") : QString())
        + QStringLiteral(" \"") + extension + QStringLiteral("\" extension.") + kCrLf
        + QStringLiteral("Do you wish to allow all files with this ") + QStringLiteral("extension to be purged?")
        + kCrLf + QStringLiteral("(Permission lasts only during the course of this operation.)");
}

QString NotPurgedBecause(const FileSize &size)
{
    switch (size.outcome) {
    case FileSize::Vanished:
        return QStringLiteral(": gone before it could be purged.");
    case FileSize::NotRegular:
        return QStringLiteral(": no longer a regular file, not purged.");
    default:
        return QStringLiteral(": size cannot be read (") + size.error + QStringLiteral("), not purged.");
    }
}

} // namespace

void Run::PurgeFolder(const QString &folderPath, const QString &filespec, bool purgeSlack)
{
    // The start folder the user chose may be reached through a link; below
    // it a link is never entered.
    const EnteredFolder entered =
        EnterFolder(folderPath, filespec, folderPath == strStartDirPath_ ? FolderLink::Follow : FolderLink::Refuse);
    const QString &folder = entered.path;
    const FolderReading &reading = entered.reading;
    if (!reading.ok)
        return;

    const qint64 matching = entered.matching.size();

    if (matching > 0) {
        if (!blnReportSuppressed) {
            if (!WriteReport(folder + kCrLf) && PurgeReportFull())
                return;
        }
        ++intLineCount;
        for (const QString &name : reading.files) {
            if (PurgeFileOfFolder(folder, name, filespec, purgeSlack) == WalkGoesOn::No)
                return;
        }
        if (!AppendReport(kCrLf, false) && PurgeReportFull())
            return;
        ++intLineCount;
    }

    if (!request_.blnSubdirectories)
        return;
    for (const QString &subfolder : reading.subfolders) {
        strNextDirPath = folder + subfolder;
        const QString subfolderPath = strNextDirPath;
        PurgeFolder(subfolderPath, filespec, purgeSlack);
        LetEventsThrough();
        if (blnStop) {
            AppendReport(kCrLf, false);
            ++intLineCount;
            return;
        }
        if (options_->blnDeleteEmptyFolders)
            RemoveIfEmptied(subfolderPath);
    }
}

Run::WalkGoesOn Run::PurgeFileOfFolder(const QString &folder, const QString &name,
                                       const QString &filespec, bool purgeSlack)
{
    // Every append below may find the report full. The user then either
    // stops the run (the walk ends) or lets it go on without file lines.
    const auto append = [this](const QString &text, bool scroll) {
        return AppendReport(text, scroll) || !PurgeReportFull();
    };
    const auto checkPauseStop = [this] {
        CheckPauseStop();
        return blnStop ? WalkGoesOn::No : WalkGoesOn::Yes;
    };

    const QString path = folder + name;
    if (!MatchesFilespec(name, filespec, true))
        return checkPauseStop();

    ++intFileCount;
    if (WriteStorageNotes(folder, name) == WalkGoesOn::No)
        return WalkGoesOn::No;
    if (!append(name, false))
        return WalkGoesOn::No;

    frmFileOps &fileOps = fileOps_;
    const QString extension = FileExtension(path);
    SafetyDecision safety = fileOps.ExcludedFile(path);
    QString outcome;
    if (safety == SafetyDecision::SensitiveRefused) {
        safety = SafetyDecision::SensitiveNotAsked;
    } else if (safety == SafetyDecision::SensitiveNotAsked) {
        const PurgeQueryAnswer answer = host_.AskSensitiveExtension(path, SensitiveExtensionQuestion(extension));
        if (answer == PurgeQueryAnswer::Cancel)
            return EndRunAtFile();
        if (answer == PurgeQueryAnswer::Yes) {
            fileOps.SetValueForPurgeFilesWithExtension(extension, 1);
            safety = SafetyDecision::NoObjection;
        } else if (answer == PurgeQueryAnswer::No) {
            fileOps.SetValueForPurgeFilesWithExtension(extension, -1);
        } else {
            // Nobody decided for the extension: the next such file is asked about again.
            outcome = QStringLiteral(": \"") + extension
                + QStringLiteral("\" files are not purged (question not asked).");
        }
    }

    bool purged = false;
    qint64 bytes = 0;
    int code = 0;
    if (safety == SafetyDecision::NoObjection) {
        const FileSize size = SizeOfFile(path);
        if (size.outcome != FileSize::Ok) {
            outcome = NotPurgedBecause(size);
        } else {
            bytes = size.bytes;
            const AntiVirusAnswer advice =
                AntiVirusWatchedFile(path) ? host_.AdviseAntiVirus(path) : AntiVirusAnswer::GoOn;
            if (advice == AntiVirusAnswer::StopRun)
                return EndRunAtFile();
            if (advice == AntiVirusAnswer::NotAsked) {
                outcome = QStringLiteral(": watched by anti-virus software, not purged (question not asked).");
            } else if (ConfirmPurgeOf(path)) {
                const ReadOnlyAnswer readOnly = ReadOnlyPermission(path);
                bool wordShown = false;
                if (!options_->blnFolderNamesOnly && !blnReportSuppressed) {
                    if (AppendReport(QStringLiteral(" (") + locale_.toString(bytes) + QStringLiteral(" bytes) ")
                                         + ProgressWord(),
                                     true))
                        wordShown = true;
                    else if (PurgeReportFull())
                        return WalkGoesOn::No;
                }
                const BackgroundPurgeResult result =
                    PurgeWithProgress(path, purgeSlack, wordShown, readOnly == ReadOnlyAnswer::Yes);
                if (result.quitting)   // the program is quitting: nothing more is purged
                    StopByUser();
                purged = result.purged;
                code = result.code;
                if (result.failure.kind == PurgeFailure::EngineMissing) {
                    host_.TellFailure(result.failure.text);
                    blnStop = true;
                } else if (result.failure.kind == PurgeFailure::FileMode) {
                    outcome = QStringLiteral(": cannot be made writable (") + result.failure.text
                        + QStringLiteral("), not purged.");
                } else if (code == ReadOnlyRefused && readOnly == ReadOnlyAnswer::NotAsked) {
                    outcome = QStringLiteral(": file is read-only, not purged (question not asked).");
                }
            }
        }
    }

    if (outcome.isEmpty()) {
        outcome = safety == SafetyDecision::NoObjection ? PurgeOutcomeText(purged, code)
                                                        : SafetyOutcomeText(safety, extension);
    }
    if (!append(outcome, true))
        return WalkGoesOn::No;
    if (purged) {
        ++intNumFilesPurged;
        lngTotalBytes += bytes;
    }
    if (!append(kCrLf, true))
        return WalkGoesOn::No;
    ++intLineCount;
    if (checkPauseStop() == WalkGoesOn::No)
        return WalkGoesOn::No;
    return checkPauseStop();
}

Run::WalkGoesOn Run::EndRunAtFile()
{
    // The file's line gets no outcome, but it is ended, so the summary
    // does not run on from the file's name.
    StopByUser();
    if (!AppendReport(kCrLf, true))
        PurgeReportFull();
    ++intLineCount;
    CheckPauseStop();
    return WalkGoesOn::No;
}

bool Run::ConfirmPurgeOf(const QString &path)
{
    if (!request_.blnConfirmFiles || blnPurgeRemainingFiles)
        return true;

    switch (host_.ConfirmFile(path)) {
    case ConfirmAnswer::Yes:
        return true;
    case ConfirmAnswer::YesToAll:
        blnPurgeRemainingFiles = true;
        return true;
    case ConfirmAnswer::Stop:
        StopByUser();
        return false;
    default:
        return false;
    }
}

BackgroundPurgeResult Run::PurgeWithProgress(const QString &path, bool purgeSlack, bool wordShown,
                                             bool readOnlyAllowed)
{
    const BackgroundPurgeResult result = PurgeOneFileInBackground(
        worker_, path, request_.intPurgeType, request_.intNumberOfPasses, !options_->blnDoNotDeletePurgedFiles,
        readOnlyAllowed, purgeSlack,
        [this, &path](qint64 done, qint64 total) { host_.ShowFileProgress(path, done, total); });

    if (wordShown) {
        // The progress word and the blank before it.
        host_.CutReport(ProgressWord().size() + 1);
    }
    host_.EndFileProgress();
    return result;
}

void Run::RemoveIfEmptied(const QString &subfolderPath)
{
    // Links, FIFOs and the like are not files of the walk, but they keep a
    // folder from being empty: the removal then says why it failed.
    const FolderReading left = ReadFolder(subfolderPath);
    if (left.ok && (!left.files.isEmpty() || !left.subfolders.isEmpty()))
        return;
    const QByteArray bytes = QFile::encodeName(subfolderPath);
    QString line;
    if (left.ok && ::rmdir(bytes.constData()) == 0) {
        ++intNumFoldersRemoved;
        line = QStringLiteral("Folder ") + subfolderPath + QStringLiteral(" removed.") + kCrLf + kCrLf;
    } else {
        const QString why = left.ok ? SystemErrorText(errno) : left.error;
        line = QStringLiteral("Folder ") + subfolderPath + QStringLiteral(" not removed: ")
            + why + QLatin1Char('.') + kCrLf + kCrLf;
    }
    if (blnReportSuppressed)
        return;
    if (!WriteReport(line) && PurgeReportFull())
        return;
    ++intLineCount;
}

bool Run::PurgeReportFull()
{
    ReportBufferFull();
    return blnStop;
}
