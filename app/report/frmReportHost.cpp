// The report window's side of a run (RunHost): where the run's lines go, how
// its yield points let the window system through, and the dialogs and
// message boxes that ask the run's questions.
#include "report/frmReport.h"

#include "platform/LineBreak.h"
#include "run/RunSetup.h"
#include "report/frmAntiVirusQuery.h"
#include "report/frmConfirmFiles.h"
#include "report/frmPurgeWarning.h"
#include "scrambling/ScrambledTexts.h"
#include "scrambling/Scrambling.h"
#include "ui/Seams.h"
#include "ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Between two looks at the event queue; a click is seen at most this late,
// while a walk of many small files does not spend its time asking.
constexpr int kEventSliceMs = 10;

// After the file's name and size while the engine works on it.
const QString &ProgressWord()
{
    static const QString word = QLatin1Char(' ') + Unscramble(strScrambledProgressWord);
    return word;
}

} // namespace

bool frmReport::AppendReport(QStringView text)
{
    return report_.Append(text);
}

void frmReport::AppendClosing(QStringView text)
{
    report_.AppendClosing(text);
}

void frmReport::CutReport(qsizetype characters)
{
    report_.CutTail(characters);
}

void frmReport::LetEventsThrough()
{
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventSliceMs)
        return;
    QCoreApplication::processEvents();
    sinceEvents_.start();
}

YieldAnswer frmReport::Yield()
{
    if (fileWatched_) {
        // The line was in view with its progress word; its outcome comes
        // into view too. Quick files wait for the report timer, so that a
        // walk of many small files does not lay out the text area per file.
        MoveCaretToEnd();
        fileWatched_ = false;
    }
    LetEventsThrough();
    if (blnStop)
        return YieldAnswer::Stop;
    return blnPaused ? YieldAnswer::Pause : YieldAnswer::GoOn;
}

YieldAnswer frmReport::WaitOutPause()
{
    // Continue or Stop may have been clicked already, while the run finished
    // the files it had in flight before pausing.
    if (!blnPaused || blnStop)
        return blnStop ? YieldAnswer::Stop : YieldAnswer::GoOn;
    MoveCaretToEnd();
    // Nothing is being written any more.
    ShowStatus(QStringLiteral("Paused"));
    Clock->stop();
    QEventLoop loop;
    pauseLoop_ = &loop;
    loop.exec();
    pauseLoop_ = nullptr;
    // Left without Continue or Stop: the program is quitting.
    if (blnPaused && !blnStop)
        blnStop = true;
    Clock->start();
    sinceEvents_.start();
    return blnStop ? YieldAnswer::Stop : YieldAnswer::GoOn;
}

PurgeQueryAnswer frmReport::AskSensitiveExtension(const QString &, const QString &question)
{
    MoveCaretToEnd();   // the question is about the line the user sees last
    Clock->stop();
    const MsgAnswer answer =
        MsgBox(question, QStringLiteral("Purge query"), MsgIcon::None, MsgButtons::YesNoCancel, MsgAnswer::No);
    Clock->start();
    if (answer == MsgAnswer::Cancel)
        return PurgeQueryAnswer::Cancel;
    return answer == MsgAnswer::Yes ? PurgeQueryAnswer::Yes : PurgeQueryAnswer::No;
}

AntiVirusAnswer frmReport::AdviseAntiVirus(const QString &path)
{
    frmPurgeWarning &advice = frmPurgeWarning::Instance();
    if (!advice.blnShowPurgeWarning)
        return AntiVirusAnswer::GoOn;
    MoveCaretToEnd();
    const QPoint place = pos() + QPoint(TwipsToPixelsX(2400), TwipsToPixelsY(1675));
    frmAntiVirusQuery &query = frmAntiVirusQuery::Instance();
    PlaceWindow(&query, place);
    ShowModal(&query);
    if (query.blnNo) {
        advice.blnShowPurgeWarning = false;
        return AntiVirusAnswer::GoOn;
    }
    PlaceWindow(&advice, place);
    advice.strPurgeFilePath = path;
    advice.Report = this;
    ShowModal(&advice);
    if (!advice.blnStopPurge)
        return AntiVirusAnswer::GoOn;
    MsgBox(Unscramble(strScrambledAntiVirusCancelNotice), Unscramble(strScrambledAntiVirusCancelTitle),
           MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
    return AntiVirusAnswer::StopRun;
}

ConfirmAnswer frmReport::ConfirmFile(const QString &path)
{
    frmConfirmFiles &dialog = frmConfirmFiles::Instance();
    dialog.blnFileConfirmed = true;
    dialog.lblFile->setText(path);
    dialog.Report = this;
    confirmAll_ = false;
    confirmStop_ = false;
    MoveCaretToEnd();
    Clock->stop();
    // The main window stays shown: hidden and shown again for every file, it
    // came back wherever the window manager put it.
    ShowModal(&dialog);
    raise();
    activateWindow();
    Clock->start();
    // The answer may have changed the window (Stop and Pause shown after
    // "Yes to all"): the next yield lets that through however quick the
    // remaining files are.
    sinceEvents_.invalidate();
    if (confirmStop_)
        return ConfirmAnswer::Stop;
    // Closed without one of its buttons: nothing was confirmed.
    if (!dialog.Answered() || !dialog.blnFileConfirmed)
        return ConfirmAnswer::No;
    return confirmAll_ ? ConfirmAnswer::YesToAll : ConfirmAnswer::Yes;
}

ReadOnlyAnswer frmReport::AllowReadOnly(const QString &)
{
    // The window asks once, before the purge: "OK to purge read-only files"
    // of the confirmation window, which the request carries. Unticked, the
    // answer is No.
    return ReadOnlyAnswer::No;
}

bool frmReport::ReportFull(RunKind kind)
{
    MsgBox(QStringLiteral("The report is full: it holds at most %1 characters.")
               .arg(locale_.toString(report_.Capacity())),
           QStringLiteral("Error"), MsgIcon::Warning);
    const bool clockWasRunning = Clock->isActive();
    Clock->stop();
    bool goOn = false;
    if (kind == RunKind::Purge) {
        goOn = MsgBox(QStringLiteral("The output report buffer has been filled, so this report cannot continue.")
                          + kCrLf + kCrLf
                          + QStringLiteral("The purge operation, however, may continue, but without report of "
                                           "results for individual files.")
                          + kCrLf
                          + QStringLiteral("It is recommended to continue the purge.  Do you wish to continue?"),
                      QStringLiteral("Report buffer full"), MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes)
            == MsgAnswer::Yes;
    } else {
        MsgBox(QStringLiteral("The output report buffer has been filled, so this report cannot continue."),
               QStringLiteral("Report buffer full"), MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
    }
    if (clockWasRunning && goOn)
        Clock->start();
    MoveCaretToEnd();
    return goOn;
}

void frmReport::TellFailure(const QString &text)
{
    MsgBox(text, QStringLiteral("Error"), MsgIcon::Warning);
}

void frmReport::FolderEntered(const QString &, qint64 matchingFiles)
{
    setup_.SetNumFiles(matchingFiles);
}

void frmReport::FileStarted(const QString &, bool lineShown)
{
    // A word that no longer fits is left out; the report's next text finds
    // it full, and the user is asked then.
    progressWordShown_ = lineShown && report_.Append(ProgressWord());
}

void frmReport::ShowFileProgress(const QString &, qint64 done, qint64 total, const QString &detail)
{
    if (!prgFile) {
        prgFile = new QProgressBar(this);
        prgFile->setObjectName(QStringLiteral("prgFile"));
        prgFile->setRange(0, 1000);
        prgFile->setTextVisible(false);
        prgFile->setAccessibleName(QStringLiteral("Progress of the file being purged"));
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
    // The bar alone says nothing for minutes when a file gets many
    // overwrites; the line says which one, how far and how long is left.
    prgFile->setTextVisible(!detail.isEmpty());
    prgFile->setFormat(detail);
    prgFile->setAccessibleDescription(detail);
}

void frmReport::FileFinished()
{
    if (progressWordShown_) {
        report_.CutTail(ProgressWord().size());
        progressWordShown_ = false;
    }
    if (prgFile && prgFile->isVisible()) {
        prgFile->hide();
        unsetCursor();
    }
}

void frmReport::SetStopPauseVisible(bool visible)
{
    cmdStop->setVisible(visible);
    cmdPauseContinue->setVisible(visible);
}

void frmReport::PurgeRemainingFiles()
{
    confirmAll_ = true;
}

void frmReport::StopRun()
{
    confirmStop_ = true;
    lblPausedDone->setText(QStringLiteral("Stopped"));
}

bool frmReport::IsPurgeRun() const
{
    return running_ && request_.kind == RunKind::Purge;
}
