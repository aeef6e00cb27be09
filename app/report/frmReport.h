// The report window: shows the report of the current or last run and lets
// the user pause, stop or close a run and copy the report. It is the window
// host of a run (RunHost): the run walks, counts and decides; this window
// holds the report text, shows it, asks the run's questions in its dialogs
// and message boxes, and shows the progress of a long file.
//
// Data flow: the run starter hands ProcessFiles a request; the run appends
// lines to the report buffer here and, at its yield points, lets the window
// system deliver the button clicks, which reach the run only as the answers
// of Yield. The text area is a view of the buffer that the 1000 ms timer
// brings up to date, so the window repaints once a second, not once per line.
#pragma once

#include "run/ReportBuffer.h"
#include "report/ReportRunControls.h"
#include "run/Run.h"
#include "run/RunRecord.h"
#include "run/RunHost.h"
#include "run/RunRequest.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QWidget>

class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class RunSetup;

class frmReport : public QWidget, public RunHost, public ReportRunControls {
    Q_OBJECT

public:
    // setup: the main window, told how many files match in each folder the
    // run enters (its intNumFiles).
    explicit frmReport(RunSetup &setup, QWidget *parent = nullptr);

    // Runs a listing or a purge and returns when it is over; the window
    // stays open. A call while a run is going on does nothing.
    void ProcessFiles(const RunRequest &request);

    // Lines added to the report of the run just ended (what a fill offered
    // after a purge did), shown at once. Nothing while a run goes on.
    void AppendAfterRun(const QString &text);

    // The last run: what was asked and what it did.
    const RunRequest &LastRequest() const { return request_; }
    const RunResult &LastResult() const { return result_; }
    // The record of the last purge (empty after a listing).
    const RunRecord &LastRecord() const { return record_; }

    // The report text (txbText's text), CR LF line ends.
    const QString &ReportText() const { return report_.Text(); }

    // Characters the report may hold before an append fails.
    void SetReportCapacity(qsizetype characters) { report_.SetCapacity(characters); }

    bool IsRunning() const { return running_; }

    // Shows the window with its first lines in view (the "Report window" command).
    void ShowAtFirstLine();

    // RunHost
    bool AppendReport(QStringView text) override;
    void AppendClosing(QStringView text) override;
    void CutReport(qsizetype characters) override;
    YieldAnswer Yield() override;
    YieldAnswer WaitOutPause() override;
    PurgeQueryAnswer AskSensitiveExtension(const QString &path, const QString &question) override;
    AntiVirusAnswer AdviseAntiVirus(const QString &path) override;
    ConfirmAnswer ConfirmFile(const QString &path) override;
    ReadOnlyAnswer AllowReadOnly(const QString &path) override;
    bool ReportFull(RunKind kind) override;
    void TellFailure(const QString &text) override;
    void FolderEntered(const QString &folder, qint64 matchingFiles) override;
    void FileStarted(const QString &path, bool lineShown) override;
    void ShowFileProgress(const QString &path, qint64 done, qint64 total, const QString &detail) override;
    void FileFinished() override;
    void FileRecorded(const RecordedFile &file) override;
    void VolumeTrimmed(quint64 mountId, const RecordedTrim &trim) override;

    // What the purge's safety dialogs change in this window.
    void SetStopPauseVisible(bool visible) override;
    void PurgeRemainingFiles() override;
    void StopRun() override;
    bool IsPurgeRun() const override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PrepareForRun();
    void FinishRun();
    void ShrinkToReport();
    void ShowCopyButton();

    void LetEventsThrough();
    void EndPause();

    void FlushToView();
    void MoveCaretToEnd();
    void Clock_Timer();
    void cmdStop_Click();
    void cmdPauseContinue_Click();
    void cmdClose_Click();
    void cmdCopyToClipboard_Click();
    void cmdSaveRecord_Click();
    void SetCopyCaption(bool selection);

    void SetTextAreaHeightTw(int twips);
    void PlaceButtons();
    // The status under the buttons, widened for the longer texts of a pause
    // or stop that waits for the file being written.
    void ShowStatus(const QString &text);
    bool FileBeingWritten() const;

    RunSetup &setup_;

    QPlainTextEdit *txbText;
    QPushButton *cmdStop;
    QPushButton *cmdPauseContinue;
    QPushButton *cmdClose;
    QPushButton *cmdCopyToClipboard;
    QPushButton *cmdSaveRecord;        // after a purge: the record as JSON and PDF
    QLabel *lblPausedDone;
    QProgressBar *prgFile = nullptr;   // the file being purged; made at the first long file
    bool fileWatched_ = false;         // the file being purged has shown its progress
    bool progressWordShown_ = false;   // the file being purged ends the report with the progress word
    QTimer *Clock;

    ReportBuffer report_;
    QLocale locale_;
    RunRequest request_;
    RunResult result_;
    RunRecord record_;
    bool running_ = false;
    QElapsedTimer sinceEvents_;
    QPointer<QEventLoop> pauseLoop_;

    // Heights in twips as last set by the run; the window's height is the
    // text area's plus 1030.
    int textAreaHeightTw_ = 4640;

    // The user's word to the running run, given by the buttons and the
    // per-file confirmation.
    bool blnStop = false;
    bool blnPaused = false;
    bool confirmAll_ = false;
    bool confirmStop_ = false;
};
