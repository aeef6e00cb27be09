/*
 * Carries out a run and shows its growing report in a text window. ProcessFiles sets up the
 * controls, hands itself to a Run and, once that returns, settles the buttons, size and status
 * label. Text collects in report_, and a one-second timer moves what is new into the text area
 * through FlushToView, so the widget may lag behind the buffer. The button handlers leave their
 * wishes in blnStop and blnPaused and wake a waiting pause. Vertical layout is kept in twips and
 * turned into pixels when the controls are placed.
 */
#include "report/frmReport.h"

#include "platform/LineBreak.h"
#include "ui/AccessibleWindow.h"
#include "ui/Seams.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

namespace {

// Sizes are in twips, 1440 to the inch; at 96 dpi the margin of 120 is 8 pixels and the button
// height of 375 is 25.
constexpr int kMarginTw = 120;
constexpr int kButtonHeightTw = 375;
constexpr int kCloseWidthTw = 1215;
constexpr int kLabelWidthTw = 1500;
constexpr int kLabelHeightTw = 255;
constexpr int kRunTextAreaHeightTw = 4640;
// The text area begins 120 twips down, so with this value and the next the buttons start 1030 -
// 800 - 120 = 110 twips below it and, being 375 high, leave 425 under them. Change them together.
constexpr int kWindowOverTextAreaTw = 1030;
constexpr int kButtonsFromBottomTw = 800;
constexpr int kPauseFromRightTw = 200;
constexpr int kRunningButtonWidthTw = 2500;
constexpr int kCopyWidthTw = 2115;
constexpr int kCopySelectionWidthTw = 3165;
constexpr int kSaveRecordWidthTw = 1700;


int X(int twips) { return TwipsToPixelsX(twips); }
int Y(int twips) { return TwipsToPixelsY(twips); }

QFont ReportFont()
{
    // The family list is checked first because QFont quietly substitutes a missing family,
    // possibly with one that isn't fixed-pitch.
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
    : QWidget(parent, Qt::Window), setup_(setup)
{
    setObjectName(QStringLiteral("frmReport"));
    // Closing the report stops a run at its next file; it must never end
    // the program (as closing the last window would) while the run still
    // has a file's outcome and its summary to write.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Until a run names it after its command and files.
    setWindowTitle(QStringLiteral("Report window"));
    AnnounceAsWindow(this);

    txbText = new QPlainTextEdit(this);
    txbText->setObjectName(QStringLiteral("txbText"));
    txbText->setAccessibleName(QStringLiteral("Report"));
    txbText->setReadOnly(true);
    // Must follow setReadOnly(), which replaces the interaction flags and would drop selection by
    // keyboard.
    txbText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txbText->setUndoRedoEnabled(false);  // the report is never edited; an undo history would double it
    txbText->setLineWrapMode(QPlainTextEdit::NoWrap);
    txbText->setFont(ReportFont());
    // Mouse events reach the viewport rather than the edit itself, so the filter for the copy
    // button's caption sits there.
    txbText->viewport()->installEventFilter(this);

    cmdStop = new QPushButton(this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdPauseContinue = new QPushButton(this);
    cmdPauseContinue->setObjectName(QStringLiteral("cmdPauseContinue"));
    cmdClose = new QPushButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdCopyToClipboard = new QPushButton(this);
    cmdCopyToClipboard->setObjectName(QStringLiteral("cmdCopyToClipboard"));
    cmdSaveRecord = new QPushButton(this);
    cmdSaveRecord->setObjectName(QStringLiteral("cmdSaveRecord"));
    cmdSaveRecord->setAccessibleDescription(
        QStringLiteral("Saves a record of this purge as a JSON file and a printable PDF beside it"));
    lblPausedDone = new QLabel(this);
    lblPausedDone->setObjectName(QStringLiteral("lblPausedDone"));
    lblPausedDone->setAlignment(Qt::AlignCenter);

    SetButton(cmdStop, QStringLiteral("Stop at next file"), kRunningButtonWidthTw);
    SetButton(cmdPauseContinue, QStringLiteral("Pause at next file"), kRunningButtonWidthTw);
    SetButton(cmdClose, QStringLiteral("Close"), kCloseWidthTw);
    SetButton(cmdCopyToClipboard, QStringLiteral("Copy to clipboard"), kCopyWidthTw);
    SetButton(cmdSaveRecord, QStringLiteral("&Save record…"), kSaveRecordWidthTw);
    lblPausedDone->resize(X(kLabelWidthTw), Y(kLabelHeightTw));
    cmdStop->hide();
    cmdPauseContinue->hide();
    cmdCopyToClipboard->hide();
    cmdSaveRecord->hide();
    setTabOrder(cmdCopyToClipboard, cmdSaveRecord);
    setTabOrder(cmdSaveRecord, cmdClose);

    connect(cmdStop, &QPushButton::clicked, this, &frmReport::cmdStop_Click);
    connect(cmdPauseContinue, &QPushButton::clicked, this, &frmReport::cmdPauseContinue_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmReport::cmdClose_Click);
    connect(cmdCopyToClipboard, &QPushButton::clicked, this, &frmReport::cmdCopyToClipboard_Click);
    connect(cmdSaveRecord, &QPushButton::clicked, this, &frmReport::cmdSaveRecord_Click);

    Clock = new QTimer(this);
    Clock->setObjectName(QStringLiteral("Clock"));
    Clock->setInterval(1000);
    connect(Clock, &QTimer::timeout, this, &frmReport::Clock_Timer);

    // First placed just below the main window's top, as wide as it; the run
    // starters place it again before each run.
    resize(parent ? parent->width() : X(9000), Y(kRunTextAreaHeightTw + kWindowOverTextAreaTw));
    if (parent)
        PlaceWindow(this, parent->pos() + QPoint(0, Y(420)));
    SetTextAreaHeightTw(kRunTextAreaHeightTw);
}

// The whole run happens inside this call. A second call during a run is dropped, not queued.
void frmReport::ProcessFiles(const RunRequest &request)
{
    if (running_)
        return;
    running_ = true;
    request_ = request;
    result_ = RunResult();
    blnStop = false;
    blnPaused = false;
    sinceEvents_.invalidate();
    locale_ = QLocale();
    // Numbers formatted through locale_ get group separators even if the default locale was set to
    // omit them.
    locale_.setNumberOptions(locale_.numberOptions() & ~QLocale::OmitGroupSeparator);
    PrepareForRun();

    // Replaced at the start of each run, so that the record of an earlier purge can't be saved
    // after a later run of another kind. ShowCopyButton offers Save record by asking whether this
    // is empty.
    record_ = RunRecord(request.storageFacts);
    if (request.kind == RunKind::Purge)
        record_.Begin(request);
    {
        // The block ends the Run's life before the record is closed and the buttons change, so the
        // result has to be taken out inside it.
        Run run(request, *this);
        run.ProcessFiles();
        result_ = run.Result();
    }
    if (request.kind == RunKind::Purge)
        record_.End(result_);

    FinishRun();
    ShrinkToReport();
    // This wording was left by a Stop pressed while a file was in hand. The run has returned by
    // now, so "Stopped" has become true. The text must match the one in cmdStop_Click to the
    // letter.
    if (lblPausedDone->text() == QLatin1String("Stopping after the current file"))
        ShowStatus(QStringLiteral("Stopped"));
    if (request.kind == RunKind::Purge) {
        // Done doesn't replace Paused or Stopped, and a purge that destroyed nothing leaves the
        // label as it is. A Pause pressed during the last file leaves "Pausing after the current
        // file", which Done does replace once a file has been purged.
        const QString shown = lblPausedDone->text();
        if (shown != QLatin1String("Paused") && shown != QLatin1String("Stopped") && result_.intNumFilesPurged > 0)
            lblPausedDone->setText(QStringLiteral("Done"));
    }
    ShowCopyButton();
    MoveCaretToEnd();
    running_ = false;
}

// Adds closing text to a finished report. Text offered during a run is dropped, so it can't land
// between the run's own lines.
void frmReport::AppendAfterRun(const QString &text)
{
    if (running_)
        return;
    report_.AppendClosing(text);
    FlushToView();
    MoveCaretToEnd();
}

void frmReport::PrepareForRun()
{
    lblPausedDone->clear();
    cmdCopyToClipboard->hide();
    cmdSaveRecord->hide();
    report_.Clear();
    FlushToView();
    Clock->start();
    // A run stopped while paused left Stop reading "Stop"; a new run walks.
    SetButton(cmdStop, QStringLiteral("Stop at next file"), kRunningButtonWidthTw);
    cmdStop->show();
    cmdClose->hide();
    SetButton(cmdPauseContinue, QStringLiteral("Pause at next file"), kRunningButtonWidthTw);
    cmdPauseContinue->show();
    // A minimized, maximized or full-screen window keeps the state the user chose and its present
    // text height.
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

void frmReport::ShrinkToReport()
{
    // Allows 260 twips a line plus 600. Ten lines need 3200, less than the standard 4640, so the
    // window shrinks; sixteen need 4760 and leave it alone. It shrinks but doesn't grow here, and
    // the limit of 100 lines keeps the value at 26340 or less, well within an int.
    const qint64 fitting = 260 * result_.intLineCount + 600;
    if (result_.intLineCount < 100 && textAreaHeightTw_ > fitting) {
        SetTextAreaHeightTw(static_cast<int>(fitting));
        PlaceButtons();
    }
}

void frmReport::ShowCopyButton()
{
    cmdCopyToClipboard->move(cmdStop->x(), cmdClose->y());
    cmdCopyToClipboard->show();
    cmdSaveRecord->setVisible(!record_.IsEmpty());
}

// Does nothing when no pause is waiting, so the handlers can call it without checking.
void frmReport::EndPause()
{
    if (pauseLoop_)
        pauseLoop_->quit();
}

// Brings the text area in line with report_. The order matters: a reset first, then the removal of
// characters taken back, then the new text. The removal counts back from the end of what is shown,
// so after an append it would cut into the new text instead.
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
        // Being read-only restricts the user, not a QTextCursor on the document, so this append
        // works.
        QTextCursor end(txbText->document());
        end.movePosition(QTextCursor::End);
        end.insertText(fresh.toString());
    }
    report_.MarkViewed();
}

// Moving the edit's own caret scrolls the newest line into view and drops the user's selection.
// While Clock runs this happens once a second, so a selection made during a run doesn't last.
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
    // Shown first, since FlushToView adds no new text to a hidden window. The caret goes to the
    // start after the flush.
    show();
    FlushToView();
    txbText->moveCursor(QTextCursor::Start);
    txbText->repaint();
    activateWindow();
    raise();
    txbText->setFocus();
}

void frmReport::cmdStop_Click()
{
    // Set before EndPause, so that a run woken from its pause finds the stop already requested.
    // Close appears at once, although the run may still be busy with a file.
    blnStop = true;
    Clock->stop();
    cmdStop->hide();
    cmdPauseContinue->hide();
    cmdClose->show();
    // Pause and Stop act between files: while one is still being written,
    // "Stopped" would claim what is not yet true.
    ShowStatus(FileBeingWritten() ? QStringLiteral("Stopping after the current file") : QStringLiteral("Stopped"));
    update();
    EndPause();
}

void frmReport::cmdPauseContinue_Click()
{
    blnPaused = !blnPaused;
    if (blnPaused) {
        SetButton(cmdStop, QStringLiteral("Stop"), 1000);
        SetButton(cmdPauseContinue, QStringLiteral("Continue"), 1500);
        ShowStatus(FileBeingWritten() ? QStringLiteral("Pausing after the current file") : QStringLiteral("Paused"));
    } else {
        SetButton(cmdStop, QStringLiteral("Stop at next file"), kRunningButtonWidthTw);
        SetButton(cmdPauseContinue, QStringLiteral("Pause at next file"), kRunningButtonWidthTw);
        lblPausedDone->clear();
        EndPause();
    }
    // Continue is 1500 twips wide against 2500 for "Pause at next file", and the button is placed
    // from the right edge, so a new caption needs a new position.
    PlaceButtons();
    update();
}

void frmReport::cmdClose_Click()
{
    // Closing also asks a run to stop. The flag stays set afterwards, until ProcessFiles clears it
    // for the next run.
    blnStop = true;
    Clock->stop();
    hide();
    EndPause();
}

void frmReport::cmdCopyToClipboard_Click()
{
    if (!report_.IsEmpty()) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        // selectedText() separates lines with U+2029 instead of a line break, hence the
        // replacement below. Without a selection the text comes from report_, which may be ahead
        // of the text area.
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

// Watches for the left-button release that ends a mouse selection and passes the event on
// unconsumed. The deferred check has this window as its context, so it is dropped if the window is
// destroyed first. A selection made by keyboard leaves the caption alone, yet copying still
// honours it.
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

void frmReport::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FlushToView();
}

void frmReport::changeEvent(QEvent *event)
{
    // Returning to the window restores the plain caption even if text is still selected; copying
    // goes by the selection, not by the caption.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SetCopyCaption(false);
    QWidget::changeEvent(event);
}

void frmReport::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A height that matches the stored one came from SetTextAreaHeightTw and is left alone, which
    // keeps rounding out of the stored value.
    if (height() != Y(textAreaHeightTw_ + kWindowOverTextAreaTw)) {
        // Resized by the user: the text area takes the new height.
        const int perInch = Y(1440);
        // Pixels back to twips: at 96 dpi a height of 600 gives 600 * 1440 / 96 = 9000, less 1030
        // = 7970 for the text area. The inner qMax prevents a division by zero, the outer one
        // keeps at least a button's height.
        textAreaHeightTw_ = qMax(kButtonHeightTw, height() * 1440 / qMax(1, perInch) - kWindowOverTextAreaTw);
    }
    PlaceButtons();
}

void frmReport::SetTextAreaHeightTw(int twips)
{
    // Stored before resize(), because resizeEvent compares the new height with it. PlaceButtons is
    // called here as well, since a resize to the same size sends no event and a hidden window
    // receives it later.
    textAreaHeightTw_ = twips;
    resize(width(), Y(twips + kWindowOverTextAreaTw));
    PlaceButtons();
}

void frmReport::ShowStatus(const QString &text)
{
    lblPausedDone->setText(text);
    // Text too long for the standard 1500 twips widens the label, and PlaceButtons then centres it
    // anew.
    lblPausedDone->resize(qMax(X(kLabelWidthTw), lblPausedDone->fontMetrics().horizontalAdvance(text) + 8),
                          Y(kLabelHeightTw));
    PlaceButtons();
}

bool frmReport::FileBeingWritten() const
{
    // A visible progress bar is taken as the sign that a file is in hand; a null prgFile means
    // none is.
    return prgFile && prgFile->isVisible();
}

// Vertical positions come from the stored text height, horizontal ones from the window's actual
// width. Stop and Copy share the left spot, which is why PrepareForRun hides Copy before it shows
// Stop.
void frmReport::PlaceButtons()
{
    const int windowHeightTw = textAreaHeightTw_ + kWindowOverTextAreaTw;
    txbText->setGeometry(X(kMarginTw), Y(kMarginTw), qMax(0, width() - 2 * X(kMarginTw)), Y(textAreaHeightTw_));
    const int buttonsTop = Y(windowHeightTw - kButtonsFromBottomTw);
    cmdStop->move(X(kMarginTw), buttonsTop);
    cmdPauseContinue->move(width() - cmdPauseContinue->width() - X(kPauseFromRightTw), buttonsTop);
    cmdClose->move(width() - cmdClose->width() - X(kMarginTw), buttonsTop);
    cmdCopyToClipboard->move(cmdStop->x(), buttonsTop);
    // Placed from Close's left edge, so Close has to be moved first.
    cmdSaveRecord->move(cmdClose->x() - X(kMarginTw) - cmdSaveRecord->width(), buttonsTop);
    lblPausedDone->move((width() - lblPausedDone->width()) / 2, buttonsTop + Y(100));
}
