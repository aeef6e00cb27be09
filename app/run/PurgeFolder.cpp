// The purge walk: the listing's order (a folder's files first, then each
// subfolder finished before the next), and for every matching file the
// safety checks, the per-file confirmation, the engine call and the outcome
// on the file's report line. The engine works on a worker thread; the walk
// waits for it in an event loop, so the window paints, shows the file's
// progress and answers its buttons, which still act only between files.
// After each subfolder the walk removes it when the purge has emptied it and
// the option asks for that, so emptied folders go from the deepest up.
//
// Every folder is held open while it is walked (HeldFolder): its files are
// examined, purged and removed through it, and each subfolder is entered and
// removed through it, so a folder swapped for a link during the run
// redirects nothing. Names stay the file system's bytes up to the engine;
// the report and the dialogs show them escaped (ShownName).
#include "run/frmReport.h"

#include "platform/NameBytes.h"
#include "run/BackgroundPurge.h"
#include "run/PurgeOneFile.h"
#include "run/RunSetup.h"
#include "run/frmAntiVirusQuery.h"
#include "run/frmConfirmFiles.h"
#include "run/frmFileOps.h"
#include "run/frmPurgeWarning.h"
#include "scrambler/ScrambledTexts.h"
#include "scrambler/Scrambling.h"
#include "ui/Seams.h"
#include "util/StrProc.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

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

void frmReport::PurgeFolder(const HeldFolder &held, const QByteArray &folder, const QString &filespec,
                            bool purgeSlack)
{
    const QString shownFolder = ShownName(folder);
    const FolderReading reading = ReadFolder(held);
    if (!reading.ok) {
        setup_.SetNumFiles(-1);
        if (!blnReportSuppressed
            && !WriteReport(QStringLiteral("Folder ") + shownFolder + QStringLiteral(" cannot be read: ")
                            + reading.error + QLatin1Char('.') + kCrLf + kCrLf)) {
            if (PurgeReportFull())
                return;
        }
        intLineCount += 2;
        return;
    }

    qint64 matching = 0;
    for (const QByteArray &name : reading.files) {
        if (MatchesFilespec(NameText(name), filespec, true))
            ++matching;
    }
    setup_.SetNumFiles(matching);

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

    if (!setup_.Subdirectories())
        return;
    for (const SubfolderEntry &subfolder : reading.subfolders) {
        const QByteArray subfolderPath = folder + subfolder.name;
        strNextDirPath = NameText(subfolderPath);
        bool entered;
        {
            const HeldFolder inner = HeldFolder::OpenSubfolder(held, subfolder.name, subfolder.identity);
            entered = inner.IsHeld();
            PurgeFolder(inner, subfolderPath + '/', filespec, purgeSlack);
        }
        LetEventsThrough();
        if (blnStop) {
            AppendReport(kCrLf, false);
            ++intLineCount;
            return;
        }
        // A folder the walk could not enter has had its line already.
        if (options_->blnDeleteEmptyFolders && entered)
            RemoveIfEmptied(held, subfolder, subfolderPath);
    }
}

frmReport::WalkGoesOn frmReport::PurgeFileOfFolder(const HeldFolder &held, const QByteArray &folder,
                                                   const QByteArray &name, const QString &filespec, bool purgeSlack)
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

    setup_.DoEvents();
    const QString nameText = NameText(name);
    if (!MatchesFilespec(nameText, filespec, true))
        return checkPauseStop();

    ++intFileCount;
    if (WriteStorageNotes(NameText(folder), nameText) == WalkGoesOn::No)
        return WalkGoesOn::No;
    if (!append(ShownName(name), false))
        return WalkGoesOn::No;

    // What the dialogs show; the file itself is reached through the held
    // folder only.
    const QString shownPath = ShownName(folder + name);
    frmFileOps &fileOps = frmFileOps::Instance();
    const QString extension = FileExtension(nameText);
    int code = fileOps.ExcludedFile(held.PathOf(name), nameText);
    if (code == frmFileOps::SensitiveRefused) {
        code = frmFileOps::SensitiveNotAsked;
    } else if (code >= frmFileOps::SensitiveNotAsked) {
        MoveCaretToEnd();   // the question is about the line the user sees last
        Clock->stop();
        const MsgAnswer answer = MsgBox(SensitiveExtensionQuestion(extension), QStringLiteral("Purge query"),
                                        MsgIcon::None, MsgButtons::YesNoCancel, MsgAnswer::No);
        Clock->start();
        if (answer == MsgAnswer::Cancel)
            return EndRunAtFile();
        if (answer == MsgAnswer::Yes) {
            fileOps.SetValueForPurgeFilesWithExtension(extension, 1);
            code = 0;
        } else {
            fileOps.SetValueForPurgeFilesWithExtension(extension, -1);
        }
    }

    bool purged = false;
    qint64 bytes = 0;
    QString outcome;
    if (code == 0) {
        const FileSize size = SizeOfFile(held, name);
        if (size.outcome != FileSize::Ok) {
            outcome = NotPurgedBecause(size);
        } else if (size.links > 1) {
            // Its contents are also those of its other names, which may lie
            // outside the target.
            outcome = HardLinkText(size.links - 1, QStringLiteral("not purged"));
        } else {
            bytes = size.bytes;
            if (AntiVirusWatchedFile(nameText) && ShowAntiVirusAdvice(shownPath)) {
                MsgBox(Unscramble(strScrambledAntiVirusCancelNotice), Unscramble(strScrambledAntiVirusCancelTitle),
                       MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
                return EndRunAtFile();
            }
            if (ConfirmPurgeOf(shownPath)) {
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
                    PurgeWithProgress(held, name, size.identity, purgeSlack, wordShown);
                if (!result.finished)   // the program is quitting: nothing more is purged
                    return EndRunAtFile();
                purged = result.purged;
                code = result.code;
                if (result.failure.kind == PurgeFailure::EngineMissing) {
                    MsgBox(result.failure.text, QStringLiteral("Error"), MsgIcon::Warning);
                    blnStop = true;
                } else if (result.failure.kind != PurgeFailure::None) {
                    outcome = PurgeFailureText(result.failure);
                }
            }
        }
    }

    if (outcome.isEmpty())
        outcome = PurgeOutcomeText(purged, code, extension);
    if (!append(outcome, true))
        return WalkGoesOn::No;
    if (purged) {
        ++intNumFilesPurged;
        lngTotalBytes += bytes;
    }
    if (!append(kCrLf, true))
        return WalkGoesOn::No;
    ++intLineCount;
    if (fileWatched_) {
        // The line was in view with its progress word; its outcome comes
        // into view too. Quick files wait for the report timer, so that a
        // walk of many small files does not lay out the text area per file.
        MoveCaretToEnd();
        fileWatched_ = false;
    }
    if (checkPauseStop() == WalkGoesOn::No)
        return WalkGoesOn::No;
    return checkPauseStop();
}

frmReport::WalkGoesOn frmReport::EndRunAtFile()
{
    // The file's line gets no outcome, but it is ended, so the summary
    // does not run on from the file's name.
    blnStop = true;
    if (!AppendReport(kCrLf, true))
        PurgeReportFull();
    ++intLineCount;
    CheckPauseStop();
    return WalkGoesOn::No;
}

bool frmReport::ConfirmPurgeOf(const QString &path)
{
    frmConfirmFiles &dialog = frmConfirmFiles::Instance();
    dialog.blnFileConfirmed = true;
    if (!setup_.ConfirmFiles() || blnPurgeRemainingFiles)
        return true;

    dialog.lblFile->setText(path);
    dialog.Report = this;
    MoveCaretToEnd();
    Clock->stop();
    QWidget *mainWindow = parentWidget();
    if (mainWindow)
        mainWindow->hide();
    // Painted now: with its owner just hidden, the window would otherwise
    // show an empty report for as long as the question is open.
    repaint();
    ShowModal(&dialog);
    if (mainWindow)
        mainWindow->show();
    raise();
    activateWindow();
    Clock->start();
    // Closed without one of its buttons: nothing was confirmed.
    if (!dialog.Answered())
        dialog.blnFileConfirmed = false;
    return dialog.blnFileConfirmed;
}

BackgroundPurgeResult frmReport::PurgeWithProgress(const HeldFolder &held, const QByteArray &name,
                                                   const FileIdentity &identity, bool purgeSlack, bool wordShown)
{
    const BackgroundPurgeResult result = PurgeOneFileInBackground(
        held, name, identity, setup_.PurgeType(), setup_.NumberOfPasses(), !options_->blnDoNotDeletePurgedFiles,
        options_->blnOKToPurgeReadOnlyFiles, purgeSlack,
        [this](qint64 done, qint64 total) { ShowFileProgress(done, total); });

    const bool wasLong = prgFile && prgFile->isVisible();
    if (wordShown && result.finished) {
        // The progress word and the blank before it.
        report_.CutTail(ProgressWord().size() + 1);
    }
    if (wasLong) {
        prgFile->hide();
        unsetCursor();
    }
    return result;
}

void frmReport::ShowFileProgress(qint64 done, qint64 total)
{
    if (!prgFile) {
        prgFile = new QProgressBar(this);
        prgFile->setObjectName(QStringLiteral("prgFile"));
        prgFile->setRange(0, 1000);
        prgFile->setTextVisible(false);
    }
    if (!prgFile->isVisible()) {
        // The file takes long enough to be watched. Below the buttons, as
        // wide as the text area: the file's line with its size and the
        // progress word comes into view above it.
        fileWatched_ = true;
        setCursor(Qt::BusyCursor);
        prgFile->setGeometry(txbText->x(), cmdClose->geometry().bottom() + TwipsToPixelsY(75), txbText->width(),
                             TwipsToPixelsY(200));
        prgFile->show();
        MoveCaretToEnd();
    }
    prgFile->setValue(total > 0 ? int(done * 1000 / total) : 0);
}

bool frmReport::ShowAntiVirusAdvice(const QString &path)
{
    frmPurgeWarning &advice = frmPurgeWarning::Instance();
    if (!advice.blnShowPurgeWarning)
        return false;
    MoveCaretToEnd();
    const QPoint place = pos() + QPoint(TwipsToPixelsX(2400), TwipsToPixelsY(1675));
    frmAntiVirusQuery &query = frmAntiVirusQuery::Instance();
    query.move(place);
    ShowModal(&query);
    if (query.blnNo) {
        advice.blnShowPurgeWarning = false;
        return false;
    }
    advice.move(place);
    advice.strPurgeFilePath = path;
    advice.Report = this;
    ShowModal(&advice);
    return advice.blnStopPurge;
}

void frmReport::RemoveIfEmptied(const HeldFolder &parent, const SubfolderEntry &subfolder,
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
        // it, as expected; anything else is said in the report.
        if (holdsWork)
            return;
    }
    if (failure.kind == FolderFailure::None)
        failure = parent.RemoveSubfolder(subfolder.name, subfolder.identity);

    const QString shown = ShownName(subfolderPath);
    QString line;
    if (failure.kind == FolderFailure::None) {
        ++intNumFoldersRemoved;
        line = QStringLiteral("Folder ") + shown + QStringLiteral(" removed.") + kCrLf + kCrLf;
    } else {
        // Links, FIFOs and the like are not files of the walk, but they
        // keep a folder from being empty.
        line = QStringLiteral("Folder ") + shown + QStringLiteral(" not removed: ") + FolderFailureText(failure)
            + QLatin1Char('.') + kCrLf + kCrLf;
    }
    if (blnReportSuppressed)
        return;
    if (!WriteReport(line) && PurgeReportFull())
        return;
    ++intLineCount;
}

bool frmReport::PurgeReportFull()
{
    MsgBox(QStringLiteral("The report is full: it holds at most %1 characters.")
               .arg(locale_.toString(report_.Capacity())),
           QStringLiteral("Error"), MsgIcon::Warning);
    ReportBufferFull();
    if (!blnStop)
        return false;
    Clock->stop();
    return true;
}

void frmReport::SetStopPauseVisible(bool visible)
{
    cmdStop->setVisible(visible);
    cmdPauseContinue->setVisible(visible);
}

void frmReport::PurgeRemainingFiles()
{
    blnPurgeRemainingFiles = true;
}

void frmReport::StopRun()
{
    blnStop = true;
    lblPausedDone->setText(QStringLiteral("Stopped"));
}

bool frmReport::IsPurgeRun() const
{
    return blnPurgeFiles;
}
