#include "run/Run.h"

#include "platform/LineBreak.h"
#include "platform/NameBytes.h"
#include "platform/SystemFileSystem.h"
#include "run/PurgeEngine.h"
#include "run/RunSummary.h"
#include "util/StrProc.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Only a regular file carries the read-only rule; anything else goes to the
// engine, which refuses it.
// name is in the folder held by folderFd; a link at its end is not followed.
bool IsReadOnlyFile(int folderFd, const QByteArray &name)
{
    struct stat st;
    return ::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        && (st.st_mode & S_IWUSR) == 0;
}

} // namespace

Run::Run(RunRequest request, RunHost &host)
    : request_(std::move(request)),
      host_(host),
      options_(&request_.options),
      filesInFlight_(std::clamp(request_.intFilesInFlight, 1, kMostFilesInFlight)),
      worker_(filesInFlight_)
{
}

Run::~Run() = default;

void Run::ProcessFiles()
{
    if (ran_)
        return;
    ran_ = true;
    // Sizes and totals always show the locale's digit grouping, also in a
    // locale (like C) that leaves it out by default.
    locale_ = QLocale();
    locale_.setNumberOptions(locale_.numberOptions() & ~QLocale::OmitGroupSeparator);
    QList<RunTargetItem> targets = request_.targets;
    if (targets.isEmpty())
        targets.append({request_.strDirpath, request_.strFilespec, {}});
    result_.strNextDirPath = targets.first().strDirpath;
    strStartDirPath_ = result_.strNextDirPath;
    bool purgeReady = false;

    for (const RunTargetItem &target : std::as_const(targets)) {
        if (result_.blnStopped)
            break;
        result_.strNextDirPath = target.strDirpath;
        fileNames_ = &target.fileNames;
        QString start = FormatPathCase(result_.strNextDirPath);
        if (!start.endsWith(QLatin1Char('/')))
            start += QLatin1Char('/');
        const QByteArray startPath = NameBytes(start);
        // The folder the user chose may be reached through a link; below it
        // every folder is entered through its parent's hold.
        HeldFolder held = HeldFolder::Open(startPath, FolderLink::Follow);
        heldPath_.assign(1, &held);
        if (!MayEnter(nullptr, held, startPath)) {
            // Nothing of the start folder is walked.
        } else if (request_.kind == RunKind::Purge) {
            if (!purgeReady) {
                purgeReady = true;
                fileOps_.SetSensitiveFileExtensions();
                storageNotes_ = StorageNotes(request_.storageFacts);
                purgedVolumes_.Begin(request_.storageFacts);
                if (!EngineCallsMayOverlap())
                    filesInFlight_ = 1;
            }
            PurgeFolder(held, startPath, target.strFilespec, options_->blnPurgeSlack);
            SettleFilesInFlight();
        } else {
            ListFolder(held, startPath, target.strFilespec);
        }
        heldPath_.clear();
    }
    fileNames_ = nullptr;
    // Once, after every target: a volume under several targets is trimmed
    // once.
    if (purgeReady)
        TrimPurgedVolumes();

    AppendSummary();
    if (request_.kind == RunKind::Purge) {
        WriteClosing(locale_.toString(QDate::currentDate(), QLocale::ShortFormat) + QStringLiteral(", ")
                     + QTime::currentTime().toString(QStringLiteral("hh:mm")) + kCrLf);
    }
}

RunResult Run::Result() const
{
    return result_;
}

bool Run::Takes(const QByteArray &name, const QString &text, const QString &filespec) const
{
    if (fileNames_ && !fileNames_->isEmpty())
        return fileNames_->contains(name);
    return MatchesFilespec(text, filespec, true);
}

Run::EnteredFolder Run::EnterFolder(const HeldFolder &held, const QByteArray &folderPath, const QString &filespec)
{
    EnteredFolder entered;
    const QString &folder = entered.shown = ShownName(folderPath);

    entered.reading = ReadFolder(held);
    const FolderReading &reading = entered.reading;
    if (!reading.ok) {
        host_.FolderEntered(folder, -1);
        ++result_.intFoldersNotRead;
        if (!blnReportSuppressed
            && !WriteReport(QStringLiteral("Folder ") + folder + QStringLiteral(" cannot be read: ") + reading.error
                            + QLatin1Char('.') + kCrLf + kCrLf)) {
            if (request_.kind == RunKind::List) {
                ListingReportFull();
                return entered;
            }
            if (PurgeReportFull())
                return entered;
        }
        result_.intLineCount += 2;
        return entered;
    }

    for (const QByteArray &name : reading.files) {
        const QString text = NameText(name);
        if (Takes(name, text, filespec))
            entered.matching.append(name);
        else if ((!fileNames_ || fileNames_->isEmpty()) && LeftForItsDot(text, filespec, true))
            ++result_.intFilesLeftForDot;
    }
    result_.intFilesMatched += entered.matching.size();
    host_.FolderEntered(folder, entered.matching.size());
    return entered;
}

void Run::Descend(HeldFolder &inner)
{
    heldPath_.push_back(&inner);
    if (heldPath_.size() > size_t(kHeldFolders))
        heldPath_[heldPath_.size() - 1 - size_t(kHeldFolders)]->Release();
}

bool Run::Ascend(HeldFolder &parent, const HeldFolder &inner, const QByteArray &parentPath)
{
    heldPath_.pop_back();
    if (!parent.IsReleased() || parent.ReclaimThrough(inner))
        return true;
    ++result_.intFoldersNotRead;
    WriteFolderLine(parentPath, QStringLiteral(" cannot be read: ") + FolderFailureText(parent.Failure())
                                    + QLatin1Char('.'));
    return false;
}

void Run::WriteFolderLine(const QByteArray &folder, const QString &what)
{
    if (!blnReportSuppressed && !WriteReport(QStringLiteral("Folder ") + ShownName(folder) + what + kCrLf + kCrLf)) {
        if (request_.kind == RunKind::List)
            ListingReportFull();
        else
            PurgeReportFull();
        return;
    }
    result_.intLineCount += 2;
}

bool Run::MayEnter(const HeldFolder *parent, const HeldFolder &inner, const QByteArray &folder)
{
    if (!inner.IsHeld())
        return true;
    // A bind mount of the same volume has the device of its source, so
    // the mount itself is compared where the kernel tells it.
    const bool otherMount = parent
        && (inner.MountId() != 0 && parent->MountId() != 0 ? inner.MountId() != parent->MountId()
                                                           : inner.Identity().device != parent->Identity().device);
    QString why;
    // Only a mount can lead onto a system file system, so a folder on its
    // parent's mount is not asked again (on tmpfs that would read the mount
    // table once per folder).
    const QString systemType = !parent || otherMount ? SystemFileSystemOf(inner.Descriptor()) : QString();
    if (!systemType.isEmpty())
        why = QStringLiteral(" is on a system file system (") + systemType + QStringLiteral("), never entered.");
    else if (otherMount && !request_.blnCrossMounts)
        why = QStringLiteral(" is another mount, not entered.");
    if (why.isEmpty())
        return true;
    ++result_.intFoldersLeftOut;
    WriteFolderLine(folder, why);
    return false;
}

bool Run::WriteReport(const QString &text)
{
    if (!inFlight_.empty()) {
        inFlight_.back().textAfter += text;
        return true;
    }
    return host_.AppendReport(text);
}

void Run::WriteClosing(const QString &text)
{
    host_.AppendClosing(text);
}

bool Run::AppendReport(const QString &text)
{
    if (options_->blnFolderNamesOnly || blnReportSuppressed)
        return true;
    return WriteReport(text);
}

void Run::StopByUser()
{
    result_.blnStopped = true;
    result_.blnStoppedByUser = true;
}

void Run::LetEventsThrough()
{
    if (host_.Yield() == YieldAnswer::Stop)
        StopByUser();
}

Run::WalkGoesOn Run::CheckPauseStop()
{
    YieldAnswer answer = host_.Yield();
    if (answer == YieldAnswer::Pause && !result_.blnStopped) {
        // A paused report shows every file handed over so far.
        SettleFilesInFlight();
        if (!result_.blnStopped)
            answer = host_.WaitOutPause();
    }
    if (answer == YieldAnswer::Stop)
        StopByUser();
    if (result_.blnStopped) {
        // Nothing new is begun; the files in flight are finished and told.
        SettleFilesInFlight();
        WriteClosing(kCrLf);
        ++result_.intLineCount;
        return WalkGoesOn::No;
    }
    return WalkGoesOn::Yes;
}

void Run::ReportBufferFull()
{
    const bool goOn = host_.ReportFull(request_.kind);
    host_.CutReport(500);
    WriteClosing(kCrLf + kCrLf);
    if (request_.kind == RunKind::Purge) {
        WriteClosing(QStringLiteral("The output report buffer was filled.") + kCrLf);
        if (goOn) {
            WriteClosing(QStringLiteral("Subsequent operations on individual files will continue,") + kCrLf
                         + QStringLiteral("but results will not be reported here.") + kCrLf + kCrLf);
            blnReportSuppressed = true;
        } else {
            WriteClosing(QStringLiteral("This purge operation was terminated at the user's request.") + kCrLf
                         + QStringLiteral("Note: Some files were not purged.") + kCrLf);
            // Files still in flight are finished, but the report is closed.
            blnReportSuppressed = true;
            StopByUser();
        }
    } else {
        WriteClosing(QStringLiteral("The output report buffer was filled.") + kCrLf
                     + QStringLiteral("Note: Some files were not listed.") + kCrLf);
        result_.blnStopped = true;
    }
}

void Run::ListingReportFull()
{
    ReportBufferFull();
    result_.blnStopped = true;
}

ReadOnlyAnswer Run::ReadOnlyPermission(const HeldFolder &held, const QByteArray &name, const QString &path)
{
    if (options_->blnOKToPurgeReadOnlyFiles)
        return ReadOnlyAnswer::Yes;
    // A file that is not read-only now is purged without the permission:
    // should it turn read-only before the engine comes to it, it stays.
    if (!IsReadOnlyFile(held.Descriptor(), name))
        return ReadOnlyAnswer::No;
    if (!SettledForQuestion())
        return ReadOnlyAnswer::NotAsked;
    return host_.AllowReadOnly(path);
}

void Run::TrimPurgedVolumes()
{
    const QStringList lines = purgedVolumes_.TrimAll(
        result_.blnStopped, request_.blnTellOfFill, locale_, [this](int fd) { return TrimOnWorker(worker_, fd); },
        [this](quint64 mountId, const RecordedTrim &trim) { host_.VolumeTrimmed(mountId, trim); });
    result_.copyOnWriteVolumes = purgedVolumes_.CopyOnWriteVolumes();
    for (const QString &line : lines)
        WriteClosing(line + kCrLf);
    if (!lines.isEmpty())
        WriteClosing(kCrLf);
}

void Run::AppendSummary()
{
    if (request_.kind == RunKind::Purge) {
        PurgeTotals totals;
        totals.fileCount = result_.intFileCount;
        totals.numFilesPurged = result_.intNumFilesPurged;
        totals.totalBytes = result_.lngTotalBytes;
        totals.numFoldersRemoved = result_.intNumFoldersRemoved;
        totals.doNotDeletePurgedFiles = options_->blnDoNotDeletePurgedFiles;
        totals.stopped = result_.blnStopped;
        WriteClosing(PurgeSummary(totals, locale_));
    } else {
        ListingTotals totals;
        totals.fileCount = result_.intFileCount;
        totals.totalBytes = result_.lngTotalBytes;
        totals.stopped = result_.blnStopped;
        // The folder label starts with the start folder: a drive letter
        // there (A: or B:) selects the floppy speed, never a POSIX path.
        WriteClosing(ListingSummary(totals, request_.strPurgeTypeCaption, request_.intNumOverwrites,
                                    strStartDirPath_, locale_));
    }
    if (result_.intFoldersLeftOut > 0)
        WriteClosing(FoldersLeftOutText(result_.intFoldersLeftOut, locale_) + kCrLf);
}
