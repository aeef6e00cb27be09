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

#include "platform/LineBreak.h"
#include "platform/NameBytes.h"
#include "run/BackgroundPurge.h"
#include "run/EngineResults.h"
#include "run/FileProgressText.h"
#include "run/PurgeOneFile.h"
#include "util/StrProc.h"

#include <QScopeGuard>

#include <optional>

namespace {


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

// Passes written in full: all of them for a purge and for a failed
// deletion (which follows the last pass), none when the file was never
// opened, unknown after a pass failed.
int PassesDone(const PurgeOutcome &outcome, int passes)
{
    if (outcome.kind == PurgeOutcome::Purged)
        return passes;
    if (outcome.kind != PurgeOutcome::EngineFailed)
        return 0;
    switch (outcome.engineCode.value_or(0)) {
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

// The record's one place for what the engine did to a file handed over;
// text is its report line's outcome.
void CompleteRecord(RecordedFile &record, const PurgeOutcome &outcome, const QString &text, int passes, bool kept)
{
    // A file the engine found gone tells what became of it, not the code.
    record.engineCode = outcome.kind == PurgeOutcome::Purged || outcome.kind == PurgeOutcome::EngineFailed
        ? outcome.engineCode
        : std::nullopt;
    record.passesDone = PassesDone(outcome, passes);
    if (outcome.IsPurged()) {
        record.outcome = kept ? RecordedOutcome::OverwrittenKept : RecordedOutcome::Purged;
        record.reason.clear();
    } else {
        record.outcome = RecordedOutcome::NotPurged;
        record.reason = ReasonOf(text);
    }
    switch (outcome.readBack) {
    case QN_VERIFY_MATCHED: record.verification = RecordedVerification::Verified; break;
    case QN_VERIFY_DIFFERED: record.verification = RecordedVerification::Differs; break;
    case QN_VERIFY_READ_FAILED: record.verification = RecordedVerification::Unreadable; break;
    default: record.verification = RecordedVerification::NotDone; break;
    }
    record.sharing = !outcome.sharedBlocks ? RecordedSharing::Unknown
        : *outcome.sharedBlocks              ? RecordedSharing::Shared
                                             : RecordedSharing::NotShared;
}

// A file the walk could not size is left alone.
PurgeOutcome NotPurgedBecause(const FileSize &size)
{
    switch (size.outcome) {
    case FileSize::Vanished:
        return PurgeOutcome::Of(PurgeOutcome::Vanished);
    case FileSize::NotRegular:
        return PurgeOutcome::Of(PurgeOutcome::NotRegular);
    case FileSize::MountPoint:
        return PurgeOutcome::Of(PurgeOutcome::MountPoint);
    default:
        return PurgeOutcome::Of(PurgeOutcome::SizeUnreadable, size.error);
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
        ++result_.intLineCount;
        for (const QByteArray &name : reading.files) {
            if (PurgeFileOfFolder(held, folder, name, filespec, purgeSlack) == WalkGoesOn::No)
                return;
        }
        if (!AppendReport(kCrLf) && PurgeReportFull())
            return;
        ++result_.intLineCount;
    }

    if (!request_.blnSubdirectories)
        return;
    for (const SubfolderEntry &subfolder : reading.subfolders) {
        const QByteArray subfolderPath = folder + subfolder.name;
        result_.strNextDirPath = NameText(subfolderPath);
        // Files still in flight from before are counted before the
        // subfolder's walk, so that their deletion is not taken as the
        // subfolder's.
        if (options_->blnDeleteEmptyFolders)
            SettleFilesInFlight();
        if (result_.blnStopped) {
            AppendReport(kCrLf);
            ++result_.intLineCount;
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
        if (removeIfEmptied && !result_.blnStopped)
            SettleFilesInFlight();
        if (result_.blnStopped) {
            AppendReport(kCrLf);
            ++result_.intLineCount;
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
    const QString nameText = NameText(name);
    if (!Takes(name, nameText, filespec))
        return CheckPauseStop();

    ++result_.intFileCount;
    // What the host shows; the file itself is reached through the held
    // folder only.
    const QString path = ShownName(folder + name);
    host_.FileTakenUp(path);
    // Told to the host when the walk leaves the file, unless it was handed
    // over: its record is then completed when it is retired.
    RecordedFile record;
    record.path = folder + name;
    record.mountId = held.MountId();
    record.device = held.Identity().device;
    record.sequence = result_.intFileCount;
    record.reason = QStringLiteral("the run ended before the file was purged.");
    bool handedOver = false;
    const auto tellRecord = qScopeGuard([&] {
        if (!handedOver)
            host_.FileRecorded(record);
    });

    if (WriteStorageNotes(held, name) == WalkGoesOn::No || AppendToFileLine(ShownName(name)) == WalkGoesOn::No)
        return WalkGoesOn::No;
    const FileDecision decision = DecideOnFile(held, name, nameText, path);
    if (decision.size.outcome == FileSize::Ok)
        record.size = decision.size.bytes;

    switch (decision.step) {
    case FileDecision::Step::EndRun:
        return EndRunAtFile();
    case FileDecision::Step::Leave:
        record.reason = decision.declined ? QStringLiteral("not confirmed by the user.") : ReasonOf(decision.outcome);
        if (AppendToFileLine(decision.outcome) == WalkGoesOn::No || AppendToFileLine(kCrLf) == WalkGoesOn::No)
            return WalkGoesOn::No;
        ++result_.intLineCount;
        break;
    case FileDecision::Step::HandOver:
        if (AppendToFileLine(QStringLiteral(" (") + locale_.toString(decision.size.bytes) + QStringLiteral(" bytes)"))
            == WalkGoesOn::No)
            return WalkGoesOn::No;
        if (HandOver(held, name, path, decision, purgeSlack, record) == WalkGoesOn::No)
            return EndRunAtFile();
        // Its line is written once it is done.
        handedOver = true;
        break;
    }
    return CheckPauseStop();
}

Run::FileDecision Run::DecideOnFile(const HeldFolder &held, const QByteArray &name, const QString &nameText,
                                    const QString &path)
{
    if (std::optional<FileDecision> objection = ObjectionToFile(held, name, nameText, path))
        return *objection;

    FileDecision decision;
    const auto leave = [&decision](const QString &outcome) {
        decision.step = FileDecision::Step::Leave;
        decision.outcome = outcome;
        return decision;
    };
    const auto endRun = [&decision] {
        decision.step = FileDecision::Step::EndRun;
        return decision;
    };

    decision.size = SizeOfFile(held, name);
    const FileSize &size = decision.size;
    if (size.outcome != FileSize::Ok)
        return leave(PurgeOutcomeText(NotPurgedBecause(size)));
    // Its contents are also those of its other names, which may lie outside
    // the target.
    if (size.links > 1)
        return leave(PurgeOutcomeText(PurgeOutcome::WithOtherNames(size.links - 1)));

    const bool watched = AntiVirusWatchedFile(nameText);
    if (watched && !SettledForQuestion())
        return endRun();
    const AntiVirusAnswer advice = watched ? host_.AdviseAntiVirus(path) : AntiVirusAnswer::GoOn;
    if (advice == AntiVirusAnswer::StopRun)
        return endRun();
    if (advice == AntiVirusAnswer::NotAsked)
        return leave(QStringLiteral(": watched by anti-virus software, not purged (question not asked)."));

    switch (ConfirmPurgeOf(path)) {
    case Confirmation::RunEnded:
        return endRun();
    case Confirmation::Leave:
        decision.declined = true;
        return leave(PurgeOutcomeText(PurgeOutcome::Of(PurgeOutcome::Declined)));
    case Confirmation::Purge:
        break;
    }
    decision.readOnly = ReadOnlyPermission(held, name, path);
    if (result_.blnStopped)
        return endRun();
    decision.step = FileDecision::Step::HandOver;
    return decision;
}

std::optional<Run::FileDecision> Run::ObjectionToFile(const HeldFolder &held, const QByteArray &name,
                                                      const QString &nameText, const QString &path)
{
    const QString extension = FileExtension(nameText);
    SafetyDecision safety = fileOps_.ExcludedFileIn(held.Descriptor(), name, nameText);
    FileDecision decision;
    if (safety == SafetyDecision::SensitiveRefused) {
        // Refused earlier in this run: its line reads as the table's own.
        safety = SafetyDecision::SensitiveNotAsked;
    } else if (safety == SafetyDecision::SensitiveNotAsked) {
        decision.step = FileDecision::Step::EndRun;
        if (!SettledForQuestion())
            return decision;
        switch (host_.AskSensitiveExtension(path, SensitiveExtensionQuestion(extension))) {
        case PurgeQueryAnswer::Cancel:
            return decision;
        case PurgeQueryAnswer::Yes:
            fileOps_.SetValueForPurgeFilesWithExtension(extension, 1);
            return std::nullopt;
        case PurgeQueryAnswer::No:
            fileOps_.SetValueForPurgeFilesWithExtension(extension, -1);
            break;
        case PurgeQueryAnswer::NotAsked:
            // Nobody decided for the extension: the next such file is asked
            // about again.
            decision.step = FileDecision::Step::Leave;
            decision.outcome = QStringLiteral(": \"") + extension
                + QStringLiteral("\" files are not purged (question not asked).");
            return decision;
        }
    }
    if (safety == SafetyDecision::NoObjection)
        return std::nullopt;
    decision.step = FileDecision::Step::Leave;
    decision.outcome = SafetyOutcomeText(safety, extension);
    return decision;
}

Run::WalkGoesOn Run::AppendToFileLine(const QString &text)
{
    return AppendReport(text) || !PurgeReportFull() ? WalkGoesOn::Yes : WalkGoesOn::No;
}

Run::WalkGoesOn Run::EndRunAtFile()
{
    // The file's line gets no outcome, but it is ended, so the summary
    // does not run on from the file's name.
    StopByUser();
    if (!AppendReport(kCrLf))
        PurgeReportFull();
    ++result_.intLineCount;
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

Run::WalkGoesOn Run::HandOver(const HeldFolder &held, const QByteArray &name, const QString &shownPath,
                              const FileDecision &decision, bool purgeSlack, RecordedFile record)
{
    const qint64 bytes = decision.size.bytes;
    const bool alone = PurgedAlone(bytes, request_.intNumOverwrites);
    if (alone) {
        SettleFilesInFlight();
        if (result_.blnStopped)
            return WalkGoesOn::No;
    }
    PurgeJob job;
    job.path = name;
    job.purgeType = request_.intPurgeType;
    job.passes = request_.intNumberOfPasses;
    job.deleteFile = !options_->blnDoNotDeletePurgedFiles;
    job.readOnlyAllowed = decision.readOnly == ReadOnlyAnswer::Yes;
    job.purgeSlack = purgeSlack;
    job.verifyLastPass = options_->blnVerifyLastPass;
    job.expected = decision.size.identity;
    FileInFlight file;
    file.purge = StartPurgeInBackground(worker_, held, std::move(job));
    file.shownPath = shownPath;
    file.sinceHandOver.start();
    file.bytes = bytes;
    file.readOnly = decision.readOnly;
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

    PurgeOutcome outcome;
    if (file.purge.Finished()) {
        outcome = file.purge.Wait();
    } else {
        host_.FileStarted(file.shownPath, !options_->blnFolderNamesOnly && !blnReportSuppressed);
        outcome = file.purge.Wait([this, &file](qint64 done, qint64 total) {
            host_.ShowFileProgress(file.shownPath, done, total,
                                   FileProgressText(done, total, request_.intNumOverwrites, file.sinceHandOver.elapsed()));
        });
        host_.FileFinished();
    }

    if (file.purge.QuitWhileWaiting())   // the program is quitting: nothing more is purged
        StopByUser();
    if (outcome.kind == PurgeOutcome::EngineMissing) {
        host_.TellFailure(outcome.detail);
        result_.blnStopped = true;
    } else if (outcome.kind == PurgeOutcome::ReadOnly && file.readOnly == ReadOnlyAnswer::NotAsked) {
        outcome.kind = PurgeOutcome::ReadOnlyNotAsked;
    }
    QString text = PurgeOutcomeText(outcome);
    // The purge went on: the other file or the snapshot is the user's own.
    if (outcome.IsPurged() && outcome.sharedBlocks.value_or(false))
        text += SharedBlocksText();

    CompleteRecord(file.record, outcome, text, request_.intNumberOfPasses, options_->blnDoNotDeletePurgedFiles);
    host_.FileRecorded(file.record);

    if (outcome.IsPurged()) {
        purgedVolumes_.Purged(file.volume);
        ++result_.intNumFilesPurged;
        result_.lngTotalBytes += file.bytes;
        if (!options_->blnDoNotDeletePurgedFiles)
            ++intDeletions;
    }
    if (!options_->blnFolderNamesOnly)
        write(text + kCrLf);
    ++result_.intLineCount;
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
    return !result_.blnStopped;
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
        ++result_.intNumFoldersRemoved;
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
    ++result_.intLineCount;
}

bool Run::PurgeReportFull()
{
    ReportBufferFull();
    return result_.blnStopped;
}
