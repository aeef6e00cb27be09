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
#include "run/EngineResults.h"
#include "run/FileProgressText.h"
#include "run/PurgeOneFile.h"
#include "scrambler/ScrambledTexts.h"
#include "scrambler/Scrambling.h"
#include "util/StrProc.h"

#include <QScopeGuard>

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

// The record's reason: the report line's outcome without the words that
// join it to the file's name and size.
QString ReasonOf(const QString &outcome)
{
    QString reason = outcome.trimmed();
    if (reason.startsWith(QLatin1Char(':')))
        reason = reason.mid(1).trimmed();
    return reason.replace(kCrLf, QStringLiteral(" "));
}

// Passes written in full by an engine call that gave code: all of them for
// a purge and for a failed deletion (which follows the last pass), none
// when the file was never opened, unknown after a pass failed.
int PassesDone(bool purged, int code, const PurgeFailure &failure, int passes)
{
    if (failure.kind != PurgeFailure::None)
        return 0;
    if (purged)
        return passes;
    switch (code) {
    case EngineResult::DeleteNotFound:
    case EngineResult::DeleteDenied:
    case EngineResult::DeleteFailed:
        return passes;
    case EngineResult::WriteFailed:
    case EngineResult::FlushFailed:
    case EngineResult::ChangedDuringPurge:
        return -1;
    default:
        return 0;
    }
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
    if (!Takes(name, nameText, filespec))
        return checkPauseStop();

    ++intFileCount;
    // Told to the host when the walk leaves the file, unless it was handed
    // over: its record is then completed when it is retired.
    RecordedFile record;
    record.path = folder + name;
    record.mountId = held.MountId();
    record.device = held.Identity().device;
    record.sequence = intFileCount;
    record.reason = QStringLiteral("the run ended before the file was purged.");
    bool handedOver = false;
    const auto tellRecord = qScopeGuard([&] {
        if (!handedOver)
            host_.FileRecorded(record);
    });

    if (WriteStorageNotes(held, name) == WalkGoesOn::No)
        return WalkGoesOn::No;
    if (!append(ShownName(name), false))
        return WalkGoesOn::No;

    // What the host shows; the file itself is reached through the held
    // folder only.
    const QString path = ShownName(folder + name);
    frmFileOps &fileOps = fileOps_;
    const QString extension = FileExtension(nameText);
    SafetyDecision safety = fileOps.ExcludedFileIn(held.Descriptor(), name, nameText);
    QString outcome;
    bool declined = false;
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
        if (size.outcome == FileSize::Ok)
            record.size = size.bytes;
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
                declined = confirmation == Confirmation::Leave;
                if (confirmation == Confirmation::Purge) {
                    const ReadOnlyAnswer readOnly = ReadOnlyPermission(held, name, path);
                    if (blnStop)
                        return EndRunAtFile();
                    if (!options_->blnFolderNamesOnly && !blnReportSuppressed) {
                        if (!AppendReport(QStringLiteral(" (") + locale_.toString(bytes) + QStringLiteral(" bytes)"),
                                          true)
                            && PurgeReportFull())
                            return WalkGoesOn::No;
                    }
                    if (HandOver(held, name, size.identity, path, bytes, purgeSlack, readOnly, record)
                        == WalkGoesOn::No)
                        return EndRunAtFile();
                    handedOver = true;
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
    record.reason = declined ? QStringLiteral("not confirmed by the user.") : ReasonOf(outcome);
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
                              const QString &shownPath, qint64 bytes, bool purgeSlack, ReadOnlyAnswer readOnly,
                              RecordedFile record)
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
                                        readOnly == ReadOnlyAnswer::Yes, purgeSlack, options_->blnVerifyLastPass);
    file.shownPath = shownPath;
    file.sinceHandOver.start();
    file.bytes = bytes;
    file.readOnly = readOnly;
    file.record = std::move(record);
    file.volume = purgedVolumes_.Noted(held);
    inFlight_.push_back(std::move(file));

    MakeRoomInFlight(alone ? 1 : filesInFlight_);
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
    if (result.purged && result.failure.sharedBlocks.value_or(false))
        outcome += SharedBlocksText();

    // The record's one place for what the engine did to the file.
    RecordedFile &record = file.record;
    record.engineCode = result.failure.kind == PurgeFailure::None ? std::optional<int>(result.code) : std::nullopt;
    record.passesDone = PassesDone(result.purged, result.code, result.failure, request_.intNumberOfPasses);
    if (result.purged) {
        record.outcome = options_->blnDoNotDeletePurgedFiles ? RecordedOutcome::OverwrittenKept
                                                             : RecordedOutcome::Purged;
        record.reason.clear();
    } else {
        record.outcome = RecordedOutcome::NotPurged;
        record.reason = ReasonOf(outcome);
    }
    switch (result.failure.readBack) {
    case QN_VERIFY_MATCHED: record.verification = RecordedVerification::Verified; break;
    case QN_VERIFY_DIFFERED: record.verification = RecordedVerification::Differs; break;
    case QN_VERIFY_READ_FAILED: record.verification = RecordedVerification::Unreadable; break;
    default: record.verification = RecordedVerification::NotDone; break;
    }
    record.sharing = !result.failure.sharedBlocks ? RecordedSharing::Unknown
        : *result.failure.sharedBlocks              ? RecordedSharing::Shared
                                                    : RecordedSharing::NotShared;
    host_.FileRecorded(record);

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
