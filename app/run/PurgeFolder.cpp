// The purge walk: the listing's order (a folder's files first, then each
// subfolder finished before the next), and for every matching file the
// safety checks, the per-file confirmation, the engine call and the outcome
// on the file's report line. The engine works on worker threads, several
// files at once (see Run.h); whenever the walk waits for a file it does so
// in an event loop, so a window host paints, shows the progress of the
// oldest file in flight and answers its buttons, which still act only
// between files.
// After each subfolder the walk removes it when the purge has emptied it and
// the option asks for that, so emptied folders go from the deepest up.
//
// Every folder is held open while it is walked (HeldFolder): its files are
// examined, purged and removed through it, and each subfolder is entered and
// removed through it, so a folder swapped for a link during the run
// redirects nothing. Names stay the file system's bytes up to the engine;
// the report and the host's questions show them escaped (ShownName).
#include "run/Run.h"

#include "platform/NameBytes.h"
#include "run/BackgroundPurge.h"
#include "run/FileProgressText.h"
#include "run/PurgeOneFile.h"
#include "scrambler/ScrambledTexts.h"
#include "scrambler/Scrambling.h"
#include "util/StrProc.h"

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

// lost+found at the root of a volume is where the file system's checker
// puts what it recovers; it must be there when the checker needs it.
bool IsVolumesOwnFolder(const HeldFolder &parent, const QByteArray &name)
{
    return name == "lost+found" && parent.IsMountRoot();
}

QString NotPurgedBecause(const FileSize &size)
{
    switch (size.outcome) {
    case FileSize::Vanished:
        return QStringLiteral(": gone before it could be purged.");
    case FileSize::NotRegular:
        return QStringLiteral(": no longer a regular file, not purged.");
    case FileSize::MountPoint:
        return QStringLiteral(": a mount point, not purged.");
    default:
        return QStringLiteral(": size cannot be read (") + size.error + QStringLiteral("), not purged.");
    }
}

} // namespace

void Run::PurgeFolder(HeldFolder &held, const QByteArray &folder, const QString &filespec, bool purgeSlack)
{
    const EnteredFolder entered = EnterFolder(held, folder, filespec);
    const QString &shownFolder = entered.shown;
    const FolderReading &reading = entered.reading;
    if (!reading.ok)
        return;

    const qint64 matching = entered.matching.size();

    if (matching > 0) {
        if (!blnReportSuppressed) {
            if (!WriteReport(shownFolder + kCrLf) && PurgeReportFull())
                return;
        }
        ++intLineCount;
        for (const QByteArray &name : reading.files) {
            if (PurgeFileOfFolder(held, folder, name, filespec, purgeSlack) == WalkGoesOn::No)
                return;
        }
        if (!AppendReport(kCrLf, false) && PurgeReportFull())
            return;
        ++intLineCount;
    }

    if (!request_.blnSubdirectories)
        return;
    for (const SubfolderEntry &subfolder : reading.subfolders) {
        const QByteArray subfolderPath = folder + subfolder.name;
        strNextDirPath = NameText(subfolderPath);
        // Files still in flight from before are counted before the
        // subfolder's walk, so that their deletion is not taken as the
        // subfolder's.
        if (options_->blnDeleteEmptyFolders)
            SettleFilesInFlight();
        if (blnStop) {
            AppendReport(kCrLf, false);
            ++intLineCount;
            return;
        }
        const qint64 deletionsBefore = intDeletions;
        bool entered;
        {
            HeldFolder inner = HeldFolder::OpenSubfolder(held, subfolder.name, subfolder.identity);
            entered = inner.IsHeld() && MayEnter(&held, inner, subfolderPath + '/');
            if (!inner.IsHeld()) {
                PurgeFolder(inner, subfolderPath + '/', filespec, purgeSlack);   // its line says why
            } else if (entered) {
                Descend(inner);
                PurgeFolder(inner, subfolderPath + '/', filespec, purgeSlack);
                if (!Ascend(held, inner, folder)) {
                    SettleFilesInFlight();
                    return;
                }
            }
        }
        LetEventsThrough();
        // A folder the walk could not enter has had its line already.
        const bool removeIfEmptied = options_->blnDeleteEmptyFolders && entered;
        // Its files may still be in flight.
        if (removeIfEmptied && !blnStop)
            SettleFilesInFlight();
        if (blnStop) {
            AppendReport(kCrLf, false);
            ++intLineCount;
            return;
        }
        // Only a folder that this purge emptied goes: one that was empty
        // before (lost+found, a mount point waiting for its volume) is not
        // the purge's to remove.
        if (removeIfEmptied && intDeletions > deletionsBefore && !IsVolumesOwnFolder(held, subfolder.name))
            RemoveIfEmptied(held, subfolder, subfolderPath);
    }
}

Run::WalkGoesOn Run::PurgeFileOfFolder(const HeldFolder &held, const QByteArray &folder, const QByteArray &name,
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

    const QString nameText = NameText(name);
    if (!MatchesFilespec(nameText, filespec, true))
        return checkPauseStop();

    ++intFileCount;
    if (WriteStorageNotes(held, name) == WalkGoesOn::No)
        return WalkGoesOn::No;
    if (!append(ShownName(name), false))
        return WalkGoesOn::No;

    // What the host shows; the file itself is reached through the held
    // folder only.
    const QString path = ShownName(folder + name);
    const QByteArray reachablePath = held.PathOf(name);
    frmFileOps &fileOps = fileOps_;
    const QString extension = FileExtension(nameText);
    SafetyDecision safety = fileOps.ExcludedFile(reachablePath, nameText);
    QString outcome;
    if (safety == SafetyDecision::SensitiveRefused) {
        safety = SafetyDecision::SensitiveNotAsked;
    } else if (safety == SafetyDecision::SensitiveNotAsked) {
        if (!SettledForQuestion())
            return EndRunAtFile();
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

    if (safety == SafetyDecision::NoObjection) {
        const FileSize size = SizeOfFile(held, name);
        if (size.outcome != FileSize::Ok) {
            outcome = NotPurgedBecause(size);
        } else if (size.links > 1) {
            // Its contents are also those of its other names, which may lie
            // outside the target.
            outcome = HardLinkText(size.links - 1, QStringLiteral("not purged"));
        } else {
            const qint64 bytes = size.bytes;
            const bool watched = AntiVirusWatchedFile(nameText);
            if (watched && !SettledForQuestion())
                return EndRunAtFile();
            const AntiVirusAnswer advice = watched ? host_.AdviseAntiVirus(path) : AntiVirusAnswer::GoOn;
            if (advice == AntiVirusAnswer::StopRun)
                return EndRunAtFile();
            if (advice == AntiVirusAnswer::NotAsked) {
                outcome = QStringLiteral(": watched by anti-virus software, not purged (question not asked).");
            } else {
                const Confirmation confirmation = ConfirmPurgeOf(path);
                if (confirmation == Confirmation::RunEnded)
                    return EndRunAtFile();
                if (confirmation == Confirmation::Purge) {
                    const ReadOnlyAnswer readOnly = ReadOnlyPermission(reachablePath, path);
                    if (blnStop)
                        return EndRunAtFile();
                    if (!options_->blnFolderNamesOnly && !blnReportSuppressed) {
                        if (!AppendReport(QStringLiteral(" (") + locale_.toString(bytes) + QStringLiteral(" bytes)"),
                                          true)
                            && PurgeReportFull())
                            return WalkGoesOn::No;
                    }
                    if (HandOver(held, name, size.identity, path, bytes, purgeSlack, readOnly) == WalkGoesOn::No)
                        return EndRunAtFile();
                    // Its line is written once it is done.
                    if (checkPauseStop() == WalkGoesOn::No)
                        return WalkGoesOn::No;
                    return checkPauseStop();
                }
            }
        }
    }

    if (outcome.isEmpty()) {
        outcome = safety == SafetyDecision::NoObjection ? PurgeOutcomeText(false, 0)
                                                        : SafetyOutcomeText(safety, extension);
    }
    if (!append(outcome, true))
        return WalkGoesOn::No;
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

Run::Confirmation Run::ConfirmPurgeOf(const QString &path)
{
    if (!request_.blnConfirmFiles || blnPurgeRemainingFiles)
        return Confirmation::Purge;
    if (!SettledForQuestion())
        return Confirmation::RunEnded;

    switch (host_.ConfirmFile(path)) {
    case ConfirmAnswer::Yes:
        return Confirmation::Purge;
    case ConfirmAnswer::YesToAll:
        blnPurgeRemainingFiles = true;
        return Confirmation::Purge;
    case ConfirmAnswer::Stop:
        StopByUser();
        return Confirmation::Leave;
    default:
        return Confirmation::Leave;
    }
}

Run::WalkGoesOn Run::HandOver(const HeldFolder &held, const QByteArray &name, const FileIdentity &identity,
                              const QString &shownPath, qint64 bytes, bool purgeSlack, ReadOnlyAnswer readOnly)
{
    const bool alone = PurgedAlone(bytes, request_.intNumOverwrites);
    if (alone) {
        SettleFilesInFlight();
        if (blnStop)
            return WalkGoesOn::No;
    }
    FileInFlight file;
    file.purge = StartPurgeInBackground(worker_, held, name, identity, request_.intPurgeType,
                                        request_.intNumberOfPasses, !options_->blnDoNotDeletePurgedFiles,
                                        readOnly == ReadOnlyAnswer::Yes, purgeSlack);
    file.shownPath = shownPath;
    file.sinceHandOver.start();
    file.bytes = bytes;
    file.readOnly = readOnly;
    file.volume = purgedVolumes_.Noted(held);
    inFlight_.push_back(std::move(file));

    // Lines of files already done appear without waiting.
    while (!inFlight_.empty() && inFlight_.front().purge.Finished())
        RetireOldestFile();
    const qsizetype limit = alone ? 1 : filesInFlight_;
    while (qsizetype(inFlight_.size()) >= limit)
        RetireOldestFile();
    return WalkGoesOn::Yes;
}

void Run::RetireOldestFile()
{
    FileInFlight file = std::move(inFlight_.front());
    inFlight_.pop_front();
    // Whatever is written from here on follows every file before this one.
    const auto write = [this](const QString &text) {
        if (!blnReportSuppressed && !text.isEmpty() && !host_.AppendReport(text))
            PurgeReportFull();
    };

    BackgroundPurgeResult result;
    if (file.purge.Finished()) {
        result = file.purge.Wait();
    } else {
        bool wordShown = false;
        if (!options_->blnFolderNamesOnly && !blnReportSuppressed) {
            wordShown = host_.AppendReport(QLatin1Char(' ') + ProgressWord());
            if (!wordShown)
                PurgeReportFull();   // the file is in flight: it is finished all the same
        }
        result = file.purge.Wait([this, &file](qint64 done, qint64 total) {
            host_.ShowFileProgress(file.shownPath, done, total,
                                   FileProgressText(done, total, request_.intNumOverwrites, file.sinceHandOver.elapsed()));
        });
        if (wordShown) {
            // The progress word and the blank before it.
            host_.CutReport(ProgressWord().size() + 1);
        }
        host_.EndFileProgress();
    }

    if (result.quitting)   // the program is quitting: nothing more is purged
        StopByUser();
    QString outcome;
    if (result.failure.kind == PurgeFailure::EngineMissing) {
        host_.TellFailure(result.failure.text);
        blnStop = true;
    } else if (result.failure.kind != PurgeFailure::None) {
        outcome = PurgeFailureText(result.failure);
    } else if (result.code == ReadOnlyRefused && file.readOnly == ReadOnlyAnswer::NotAsked) {
        outcome = QStringLiteral(": file is read-only, not purged (question not asked).");
    }
    if (outcome.isEmpty())
        outcome = PurgeOutcomeText(result.purged, result.code, result.failure.systemError);
    // The purge went on: the other file or the snapshot is the user's own.
    if (result.purged && result.failure.sharedBlocks)
        outcome += SharedBlocksText();
    if (result.purged) {
        purgedVolumes_.Purged(file.volume);
        ++intNumFilesPurged;
        lngTotalBytes += file.bytes;
        if (!options_->blnDoNotDeletePurgedFiles)
            ++intDeletions;
    }
    if (!options_->blnFolderNamesOnly)
        write(outcome + kCrLf);
    ++intLineCount;
    write(file.textAfter);
}

void Run::SettleFilesInFlight()
{
    while (!inFlight_.empty())
        RetireOldestFile();
}

bool Run::SettledForQuestion()
{
    SettleFilesInFlight();
    return !blnStop;
}

void Run::RemoveIfEmptied(const HeldFolder &parent, const SubfolderEntry &subfolder,
                          const QByteArray &subfolderPath)
{
    FolderFailure failure;
    {
        const HeldFolder emptied = HeldFolder::OpenSubfolder(parent, subfolder.name, subfolder.identity);
        failure = emptied.Failure();
        bool holdsWork = false;
        if (emptied.IsHeld()) {
            emptied.ForEachEntry(
                [&](const QByteArray &, EntryKind kind, const FileIdentity &) {
                    if (kind == EntryKind::File || kind == EntryKind::Folder)
                        holdsWork = true;
                },
                &failure);
        }
        // Files or folders the purge left (unmatched, or not purged) keep
        // it, as expected; links, FIFOs and the like keep it too, and the
        // removal then says why it failed.
        if (holdsWork)
            return;
    }
    if (failure.kind == FolderFailure::None)
        failure = parent.RemoveSubfolder(subfolder.name, subfolder.identity);

    const QString shown = ShownName(subfolderPath);
    QString line;
    if (failure.kind == FolderFailure::None) {
        ++intNumFoldersRemoved;
        ++intDeletions;
        line = QStringLiteral("Folder ") + shown + QStringLiteral(" removed.") + kCrLf + kCrLf;
    } else {
        line = QStringLiteral("Folder ") + shown + QStringLiteral(" not removed: ") + FolderFailureText(failure)
            + QLatin1Char('.') + kCrLf + kCrLf;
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
