/*
 * Runs a listing or a purge from the GUI thread and shows its report in a window that keeps
 * responding because events are let through between files. ProcessFiles resets the counters, walks
 * the start folder, then writes the summary and rearranges the window. The walk appends to a
 * buffer, and a one-second timer copies the new part of it into the text area. Button handlers set
 * flags and adjust the window; the flags take effect at the next CheckPauseStop, where a pause
 * waits in a nested event loop.
 */
#include "run/frmReport.h"

#include "platform/NameBytes.h"
#include "run/RunSetup.h"
#include "run/RunSummary.h"
#include "run/frmFileOps.h"
#include "ui/Seams.h"
#include "util/StrProc.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QEventLoop>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTime>
#include <QTimer>

namespace {

constexpr int kMarginTw = 120;
constexpr int kButtonHeightTw = 375;
constexpr int kCloseWidthTw = 1215;
constexpr int kLabelWidthTw = 1500;
constexpr int kLabelHeightTw = 255;
constexpr int kRunTextAreaHeightTw = 4640;
// The text area starts at 120 and the buttons lie 800 above the window's bottom, so with 1030
// extra there is a gap of 1030 - 800 - 120 = 110 twips between the text area and the buttons.
constexpr int kWindowOverTextAreaTw = 1030;
constexpr int kButtonsFromBottomTw = 800;
constexpr int kPauseFromRightTw = 200;
constexpr int kRunningButtonWidthTw = 2500;
constexpr int kCopyWidthTw = 2115;
constexpr int kCopySelectionWidthTw = 3165;

// Between two looks at the event queue; a click is seen at most this late,
// while a walk of many small files does not spend its time asking.
constexpr int kEventSliceMs = 10;

const QString kCrLf = QStringLiteral("\r\n");
const PurgeOptions kNoPurgeOptions;

int X(int twips) { return TwipsToPixelsX(twips); }
int Y(int twips) { return TwipsToPixelsY(twips); }

// The family is looked up first because QFont accepts a name that is not installed and would
// silently substitute a font, perhaps one whose columns do not line up.
QFont ReportFont()
{
    QFont font(QStringLiteral("Courier New"));
    if (QFontDatabase::families().contains(font.family()))
        return font;
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

void SetButton(QPushButton *button, const QString &caption, int widthTw)
{
    button->setText(caption);
    button->resize(X(widthTw), Y(kButtonHeightTw));
}

} // namespace

frmReport::frmReport(RunSetup &setup, QWidget *parent)
    : QWidget(parent, Qt::Window), setup_(setup), options_(&kNoPurgeOptions)
{
    setObjectName(QStringLiteral("frmReport"));
    // Closing the report stops a run at its next file; it must never end
    // the program (as closing the last window would) while the run still
    // has a file's outcome and its summary to write.
    setAttribute(Qt::WA_QuitOnClose, false);

    txbText = new QPlainTextEdit(this);
    txbText->setObjectName(QStringLiteral("txbText"));
    txbText->setReadOnly(true);
    txbText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txbText->setUndoRedoEnabled(false);  // the report is never edited; an undo history would double it
    txbText->setLineWrapMode(QPlainTextEdit::NoWrap);
    txbText->setFont(ReportFont());
    // Mouse events of a scroll area go to its viewport, so a filter on txbText itself would miss
    // the button release that ends a selection.
    txbText->viewport()->installEventFilter(this);

    cmdStop = new QPushButton(this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdPauseContinue = new QPushButton(this);
    cmdPauseContinue->setObjectName(QStringLiteral("cmdPauseContinue"));
    cmdClose = new QPushButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdCopyToClipboard = new QPushButton(this);
    cmdCopyToClipboard->setObjectName(QStringLiteral("cmdCopyToClipboard"));
    lblPausedDone = new QLabel(this);
    lblPausedDone->setObjectName(QStringLiteral("lblPausedDone"));
    lblPausedDone->setAlignment(Qt::AlignCenter);

    SetButton(cmdStop, QStringLiteral("Stop at next file"), kRunningButtonWidthTw);
    SetButton(cmdPauseContinue, QStringLiteral("Pause at next file"), kRunningButtonWidthTw);
    SetButton(cmdClose, QStringLiteral("Close"), kCloseWidthTw);
    SetButton(cmdCopyToClipboard, QStringLiteral("Copy to clipboard"), kCopyWidthTw);
    lblPausedDone->resize(X(kLabelWidthTw), Y(kLabelHeightTw));
    cmdStop->hide();
    cmdPauseContinue->hide();
    cmdCopyToClipboard->hide();

    connect(cmdStop, &QPushButton::clicked, this, &frmReport::cmdStop_Click);
    connect(cmdPauseContinue, &QPushButton::clicked, this, &frmReport::cmdPauseContinue_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmReport::cmdClose_Click);
    connect(cmdCopyToClipboard, &QPushButton::clicked, this, &frmReport::cmdCopyToClipboard_Click);

    Clock = new QTimer(this);
    Clock->setObjectName(QStringLiteral("Clock"));
    Clock->setInterval(1000);
    connect(Clock, &QTimer::timeout, this, &frmReport::Clock_Timer);

    // First placed just below the main window's top, as wide as it; the run
    // starters place it again before each run.
    resize(parent ? parent->width() : X(9000), Y(kRunTextAreaHeightTw + kWindowOverTextAreaTw));
    if (parent)
        move(parent->x(), parent->y() + Y(420));
    SetTextAreaHeightTw(kRunTextAreaHeightTw);
}

// Just the pointer is kept, so the options must outlive the runs that read them. Null selects the
// default options, which lets the other methods dereference options_ without a check.
void frmReport::SetPurgeOptions(const PurgeOptions *options)
{
    options_ = options ? options : &kNoPurgeOptions;
}

void frmReport::ProcessFiles()
{
    // The walk lets events through, so a second start can arrive while the first is still on the
    // stack; without this test it would reset the counters and the report under the running walk.
    if (running_)
        return;
    running_ = true;
    PrepareForRun();

    intOperationResult = 0;
    blnReportSuppressed = false;
    blnStop = false;
    blnPaused = false;
    blnPurgeRemainingFiles = false;
    intFileCount = 0;
    intNumFilesPurged = 0;
    intLineCount = 0;
    lngTotalBytes = 0;
    intNumFoldersRemoved = 0;
    // Sizes and totals always show the locale's digit grouping, also in a
    // locale (like C) that leaves it out by default.
    locale_ = QLocale();
    locale_.setNumberOptions(locale_.numberOptions() & ~QLocale::OmitGroupSeparator);
    strStartDirPath_ = strNextDirPath;
    // An invalid timer makes the first LetEventsThrough deliver events at once instead of after 10
    // ms.
    sinceEvents_.invalidate();

    {
        QString start = FormatPathCase(strNextDirPath);
        if (!start.endsWith(QLatin1Char('/')))
            start += QLatin1Char('/');
        const QByteArray startPath = NameBytes(start);
        // The folder the user chose may be reached through a link; below it
        // every folder is entered through its parent's hold.
        const HeldFolder held = HeldFolder::Open(startPath, FolderLink::Follow);
        if (blnPurgeFiles) {
            frmFileOps::Instance().SetSensitiveFileExtensions();
            storageNotes_ = StorageNotes(setup_.Storage());
            PurgeFolder(held, startPath, strCurrentFileSpec, options_->blnPurgeSlack);
        } else {
            ListFolder(held, startPath, strCurrentFileSpec);
        }
    }

    // The timer and the run's buttons go first, then the closing lines are written and the window
    // is fitted to the final line count. With the timer stopped, it is MoveCaretToEnd below that
    // brings the summary into view.
    FinishRun();
    AppendSummary();
    ShrinkToReport();
    if (blnPurgeFiles) {
        WriteClosing(locale_.toString(QDate::currentDate(), QLocale::ShortFormat) + QStringLiteral(", ")
                     + QTime::currentTime().toString(QStringLiteral("hh:mm")) + kCrLf);
        const QString shown = lblPausedDone->text();
        if (shown != QLatin1String("Paused") && shown != QLatin1String("Stopped") && intNumFilesPurged > 0)
            lblPausedDone->setText(QStringLiteral("Done"));
    }
    ShowCopyButton();
    MoveCaretToEnd();
    running_ = false;
}

void frmReport::PrepareForRun()
{
    lblPausedDone->clear();
    cmdCopyToClipboard->hide();
    report_.Clear();
    FlushToView();
    Clock->start();
    // A run stopped while paused left Stop reading "Stop"; a new run walks.
    SetButton(cmdStop, QStringLiteral("Stop at next file"), kRunningButtonWidthTw);
    cmdStop->show();
    cmdClose->hide();
    SetButton(cmdPauseContinue, QStringLiteral("Pause at next file"), kRunningButtonWidthTw);
    cmdPauseContinue->show();
    // A minimized, maximized or full-screen window keeps its size; in a normal one the shrinking
    // done after a short report is undone.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        SetTextAreaHeightTw(kRunTextAreaHeightTw);
    PlaceButtons();
    update();
}

void frmReport::FinishRun()
{
    cmdStop->hide();
    cmdPauseContinue->hide();
    cmdClose->show();
    Clock->stop();
}

void frmReport::AppendSummary()
{
    if (blnPurgeFiles) {
        PurgeTotals totals;
        totals.fileCount = intFileCount;
        totals.numFilesPurged = intNumFilesPurged;
        totals.totalBytes = lngTotalBytes;
        totals.numFoldersRemoved = intNumFoldersRemoved;
        totals.doNotDeletePurgedFiles = options_->blnDoNotDeletePurgedFiles;
        totals.stopped = blnStop;
        WriteClosing(PurgeSummary(totals, locale_));
    } else {
        ListingTotals totals;
        totals.fileCount = intFileCount;
        totals.totalBytes = lngTotalBytes;
        totals.stopped = blnStop;
        // The folder label starts with the start folder: a drive letter
        // there (A: or B:) selects the floppy speed, never a POSIX path.
        WriteClosing(ListingSummary(totals, setup_.PurgeTypeCaption(), setup_.NumOverwrites(),
                                    strStartDirPath_, locale_));
    }
}

// A line counts 260 twips, plus 600 for the whole: 10 lines need 3200, so a text area of 4640
// shrinks, whereas 16 lines need 4760 and it stays. The height is never increased here, and from
// 100 lines on it is left alone.
void frmReport::ShrinkToReport()
{
    const qint64 fitting = 260 * intLineCount + 600;
    if (intLineCount < 100 && textAreaHeightTw_ > fitting) {
        SetTextAreaHeightTw(static_cast<int>(fitting));
        PlaceButtons();
    }
}

void frmReport::ShowCopyButton()
{
    cmdCopyToClipboard->move(cmdStop->x(), cmdClose->y());
    cmdCopyToClipboard->show();
}

bool frmReport::WriteReport(const QString &text)
{
    return report_.Append(text);
}

void frmReport::WriteClosing(const QString &text)
{
    report_.AppendClosing(text);
}

// Skipped text counts as success, because false has to mean that the report is full.
bool frmReport::AppendReport(const QString &text, bool scroll)
{
    if (options_->blnFolderNamesOnly || blnReportSuppressed)
        return true;
    if (!report_.Append(text))
        return false;
    // The report timer brings the end into view once a second; moving the
    // caret here, once per file, would lay out and repaint once per file.
    Q_UNUSED(scroll);
    return true;
}

// The timer restarts after the events were handled, so a slow handler does not use up the next 10
// ms slice of the walk.
void frmReport::LetEventsThrough()
{
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventSliceMs)
        return;
    QCoreApplication::processEvents();
    sinceEvents_.start();
}

// Clicks arrive inside LetEventsThrough or the nested loop, and the outcome is left in blnStop. A
// stop adds a line end to the report whether or not a pause came before it, and intLineCount has
// to include it.
void frmReport::CheckPauseStop()
{
    LetEventsThrough();
    if (blnStop) {
        WriteClosing(kCrLf);
        ++intLineCount;
        return;
    }
    if (!blnPaused)
        return;

    // The view is brought up to date first, since the timer that does so stands still during the
    // pause.
    MoveCaretToEnd();
    Clock->stop();
    QEventLoop loop;
    pauseLoop_ = &loop;
    loop.exec();
    pauseLoop_ = nullptr;
    // Left without Continue or Stop: the program is quitting.
    if (blnPaused && !blnStop)
        blnStop = true;
    if (blnStop) {
        WriteClosing(kCrLf);
        ++intLineCount;
    }
    Clock->start();
    sinceEvents_.start();
}

void frmReport::EndPause()
{
    if (pauseLoop_)
        pauseLoop_->quit();
}

// The tail is cut before the closing lines are written, so these end the shortened report. A purge
// can go on without a report: Yes sets blnReportSuppressed, and AppendReport then drops its text
// and still returns true. No sets blnStop. A listing has no result but its report, so the user is
// told and the run is stopped.
void frmReport::ReportBufferFull()
{
    report_.CutTail(500);
    WriteClosing(kCrLf + kCrLf);
    const bool clockWasRunning = Clock->isActive();
    Clock->stop();
    if (blnPurgeFiles) {
        const MsgAnswer answer = MsgBox(
            QStringLiteral("The output report buffer has been filled, so this report cannot continue.")
                + kCrLf + kCrLf
                + QStringLiteral("The purge operation, however, may continue, but without report of "
                                 "results for individual files.")
                + kCrLf
                + QStringLiteral("It is recommended to continue the purge.  Do you wish to continue?"),
            QStringLiteral("Report buffer full"), MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        WriteClosing(QStringLiteral("The output report buffer was filled.") + kCrLf);
        if (answer == MsgAnswer::Yes) {
            WriteClosing(QStringLiteral("Subsequent operations on individual files will continue,") + kCrLf
                         + QStringLiteral("but results will not be reported here.") + kCrLf + kCrLf);
            blnReportSuppressed = true;
        } else {
            WriteClosing(QStringLiteral("This purge operation was terminated at the user's request.") + kCrLf
                         + QStringLiteral("Note: Some files were not purged.") + kCrLf);
            blnStop = true;
        }
    } else {
        MsgBox(QStringLiteral("The output report buffer has been filled, so this report cannot continue."),
               QStringLiteral("Report buffer full"), MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
        WriteClosing(QStringLiteral("The output report buffer was filled.") + kCrLf
                     + QStringLiteral("Note: Some files were not listed.") + kCrLf);
        blnStop = true;
    }
    if (clockWasRunning && !blnStop)
        Clock->start();
    MoveCaretToEnd();
}

void frmReport::ListingReportFull()
{
    MsgBox(QStringLiteral("The report is full: it holds at most %1 characters.")
               .arg(locale_.toString(report_.Capacity())),
           QStringLiteral("Error"), MsgIcon::Warning);
    ReportBufferFull();
    blnStop = true;
    Clock->stop();
}

// Order matters: a reset empties the view, a chop takes characters from its end, and only then is
// new text added, as a later chop would remove the new text instead. Reset and chop are applied to
// a hidden window too; new text stays unviewed in the buffer until showEvent calls again.
void frmReport::FlushToView()
{
    if (report_.ViewNeedsReset()) {
        txbText->clear();
        report_.ViewWasReset();
    }
    if (report_.ViewChop() > 0) {
        QTextCursor end(txbText->document());
        end.movePosition(QTextCursor::End);
        end.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, static_cast<int>(report_.ViewChop()));
        end.removeSelectedText();
        report_.ViewWasChopped();
    }
    // A hidden window needs no text area yet: it catches up when shown.
    if (!isVisible())
        return;
    const QStringView fresh = report_.Unviewed();
    if (!fresh.isEmpty()) {
        QTextCursor end(txbText->document());
        end.movePosition(QTextCursor::End);
        end.insertText(fresh.toString());
    }
    report_.MarkViewed();
}

// Moving the caret scrolls the end into view and drops any selection; the timer calls this each
// second while it runs.
void frmReport::MoveCaretToEnd()
{
    FlushToView();
    txbText->moveCursor(QTextCursor::End);
    txbText->viewport()->update();
}

void frmReport::Clock_Timer()
{
    MoveCaretToEnd();
}

void frmReport::ShowAtFirstLine()
{
    show();
    // Calling show() on a window already visible sends no show event, so the text is flushed here
    // as well.
    FlushToView();
    txbText->moveCursor(QTextCursor::Start);
    txbText->repaint();
    activateWindow();
    raise();
    txbText->setFocus();
}

void frmReport::cmdStop_Click()
{
    // The flag is set before EndPause wakes a paused walk, because CheckPauseStop reads it as soon
    // as the loop returns. A walk between yield points goes on to its next one.
    blnStop = true;
    Clock->stop();
    cmdStop->hide();
    cmdPauseContinue->hide();
    cmdClose->show();
    lblPausedDone->setText(QStringLiteral("Stopped"));
    update();
    EndPause();
}

void frmReport::cmdPauseContinue_Click()
{
    // Pausing only sets the flag; the wait begins when the walk reaches CheckPauseStop. On
    // Continue the flag is already false when EndPause quits the loop, otherwise CheckPauseStop
    // would take the wake-up for the program quitting and stop the run.
    blnPaused = !blnPaused;
    if (blnPaused) {
        SetButton(cmdStop, QStringLiteral("Stop"), 1000);
        SetButton(cmdPauseContinue, QStringLiteral("Continue"), 1500);
        lblPausedDone->setText(QStringLiteral("Paused"));
    } else {
        SetButton(cmdStop, QStringLiteral("Stop at next file"), kRunningButtonWidthTw);
        SetButton(cmdPauseContinue, QStringLiteral("Pause at next file"), kRunningButtonWidthTw);
        lblPausedDone->clear();
        EndPause();
    }
    PlaceButtons();
    update();
}

void frmReport::cmdClose_Click()
{
    blnStop = true;
    Clock->stop();
    hide();
    EndPause();
}

void frmReport::cmdCopyToClipboard_Click()
{
    // With a selection just that part is copied, otherwise the whole buffer. Qt separates the
    // lines of selectedText with U+2029, so a selection over two lines becomes the first line, CR
    // LF, the second line. An empty report leaves the clipboard as it was.
    if (!report_.IsEmpty()) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        QString selection = txbText->textCursor().selectedText();
        if (selection.isEmpty())
            clipboard->setText(report_.Text());
        else
            clipboard->setText(selection.replace(QChar::ParagraphSeparator, kCrLf));
        lblPausedDone->clear();
        SetCopyCaption(false);
    }
    cmdClose->setFocus();
}

void frmReport::SetCopyCaption(bool selection)
{
    if (selection)
        SetButton(cmdCopyToClipboard, QStringLiteral("Copy selected text to clipboard"), kCopySelectionWidthTw);
    else
        SetButton(cmdCopyToClipboard, QStringLiteral("Copy to clipboard"), kCopyWidthTw);
}

bool frmReport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txbText->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && cmdCopyToClipboard->isEnabled()) {
        // Let the text area finish the selection first.
        QTimer::singleShot(0, this, [this] {
            const bool selection = txbText->textCursor().hasSelection();
            SetCopyCaption(selection);
            if (selection)
                lblPausedDone->clear();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void frmReport::closeEvent(QCloseEvent *event)
{
    // The window's close control acts like Close: the window only hides, so
    // a run that is still walking writes its summary into the hidden report.
    cmdClose_Click();
    event->accept();
}

// The window counts as visible by now, so FlushToView adds the text that gathered while it was
// hidden.
void frmReport::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FlushToView();
}

void frmReport::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SetCopyCaption(false);
    QWidget::changeEvent(event);
}

// A height that matches the stored twips comes from SetTextAreaHeightTw and needs no conversion
// back, which could round. Otherwise, with Y(1440) = 96, a window 500 pixels high gives 500 * 1440
// / 96 - 1030 = 6470 twips. The text area keeps at least a button's height, and a pixel scale of
// zero cannot cause a division by zero.
void frmReport::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (height() != Y(textAreaHeightTw_ + kWindowOverTextAreaTw)) {
        // Resized by the user: the text area takes the new height.
        const int perInch = Y(1440);
        textAreaHeightTw_ = qMax(kButtonHeightTw, height() * 1440 / qMax(1, perInch) - kWindowOverTextAreaTw);
    }
    PlaceButtons();
}

// The height is stored before resize, because resizeEvent compares the window with it.
// PlaceButtons follows for the case that the window's size does not change and no resize event
// comes.
void frmReport::SetTextAreaHeightTw(int twips)
{
    textAreaHeightTw_ = twips;
    resize(width(), Y(twips + kWindowOverTextAreaTw));
    PlaceButtons();
}

void frmReport::PlaceButtons()
{
    const int windowHeightTw = textAreaHeightTw_ + kWindowOverTextAreaTw;
    txbText->setGeometry(X(kMarginTw), Y(kMarginTw), qMax(0, width() - 2 * X(kMarginTw)), Y(textAreaHeightTw_));
    const int buttonsTop = Y(windowHeightTw - kButtonsFromBottomTw);
    cmdStop->move(X(kMarginTw), buttonsTop);
    cmdPauseContinue->move(width() - cmdPauseContinue->width() - X(kPauseFromRightTw), buttonsTop);
    cmdClose->move(width() - cmdClose->width() - X(kMarginTw), buttonsTop);
    cmdCopyToClipboard->move(cmdStop->x(), buttonsTop);
    lblPausedDone->move((width() - lblPausedDone->width()) / 2, buttonsTop + Y(100));
}
