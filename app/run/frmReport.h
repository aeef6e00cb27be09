// The report window: shows the report of the current or last run and lets
// the user pause, stop or close a run and copy the report. It also carries
// the run itself (ProcessFiles and its walks), because the walks write into
// its report and honour its buttons between files.
//
// Data flow: the run starter sets the public fields and calls ProcessFiles;
// the walk reads the setup live through RunSetup (and the purge options
// through PurgeOptions), appends lines to the report buffer and, at its
// yield points (CheckPauseStop), lets the window system deliver the button
// clicks, which reach the walk only through blnStop and blnPaused. The text
// area is a view of the buffer that the 1000 ms timer brings up to date, so
// the window repaints once a second, not once per line.
#pragma once

#include "run/FolderReading.h"
#include "run/PurgeOptions.h"
#include "run/ReportRunControls.h"
#include "run/ReportBuffer.h"
#include "run/StorageNotes.h"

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
struct BackgroundPurgeResult;

class frmReport : public QWidget, public ReportRunControls {
    Q_OBJECT

public:
    explicit frmReport(RunSetup &setup, QWidget *parent = nullptr);

    // Set by the run starter before ProcessFiles.
    bool blnPurgeFiles = false;
    bool blnListFiles = false;
    QString strNextDirPath;        // start folder; during a walk the folder being entered
    QString strCurrentFileSpec;

    bool blnStop = false;
    bool blnPurgeRemainingFiles = false;
    int intOperationResult = 0;
    qint64 intNumFilesPurged = 0;

    // Runs a listing or a purge of strNextDirPath and returns when it is
    // over; the window stays open. A call while a run is going on does
    // nothing.
    void ProcessFiles();

    // The purge options the run reads; they stay owned by the caller.
    void SetPurgeOptions(const PurgeOptions *options);

    // The report text (txbText's text), CR LF line ends.
    const QString &ReportText() const { return report_.Text(); }

    // Characters the report may hold before an append fails.
    void SetReportCapacity(qsizetype characters) { report_.SetCapacity(characters); }

    bool IsRunning() const { return running_; }

    // Shows the window with its first lines in view (the "Report window" command).
    void ShowAtFirstLine();

    // Appends for the purge walk: nothing while folder names only is set or
    // the report is suppressed. False when the report is full.
    bool AppendReport(const QString &text, bool scroll);

    // Yields to the window system, then honours a stop or waits out a pause.
    void CheckPauseStop();

    // After an append has failed because the report is full: trims it and
    // tells (listing) or asks (purge) the user.
    void ReportBufferFull();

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
    // folder: the held folder's path as bytes, ending with '/', for the report.
    void ListFolder(const HeldFolder &held, const QByteArray &folder, const QString &filespec);
    void PurgeFolder(const HeldFolder &held, const QByteArray &folder, const QString &filespec, bool purgeSlack);
    enum class WalkGoesOn { No, Yes };
    WalkGoesOn PurgeFileOfFolder(const HeldFolder &held, const QByteArray &folder, const QByteArray &name,
                                 const QString &filespec, bool purgeSlack);
    WalkGoesOn EndRunAtFile();
    WalkGoesOn WriteStorageNotes(const QString &folder, const QString &name);
    bool ConfirmPurgeOf(const QString &path);
    BackgroundPurgeResult PurgeWithProgress(const HeldFolder &held, const QByteArray &name,
                                            const FileIdentity &identity, bool purgeSlack, bool wordShown);
    void ShowFileProgress(qint64 done, qint64 total);
    bool ShowAntiVirusAdvice(const QString &path);
    void RemoveIfEmptied(const HeldFolder &parent, const SubfolderEntry &subfolder, const QByteArray &subfolderPath);
    bool PurgeReportFull();

    // Writes a line the walk writes directly (not through AppendReport).
    // False when the report is full.
    bool WriteReport(const QString &text);
    void WriteClosing(const QString &text);
    void ListingReportFull();

    void PrepareForRun();
    void FinishRun();
    void AppendSummary();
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
    void SetCopyCaption(bool selection);

    void SetTextAreaHeightTw(int twips);
    void PlaceButtons();

    RunSetup &setup_;
    const PurgeOptions *options_;

    QPlainTextEdit *txbText;
    QPushButton *cmdStop;
    QPushButton *cmdPauseContinue;
    QPushButton *cmdClose;
    QPushButton *cmdCopyToClipboard;
    QLabel *lblPausedDone;
    QProgressBar *prgFile = nullptr;   // the file being purged; made at the first long file
    bool fileWatched_ = false;         // the file being purged has shown its progress
    QTimer *Clock;

    ReportBuffer report_;
    StorageNotes storageNotes_{StorageFacts::None()};   // the purge's, made afresh for each run
    QLocale locale_;
    QString strStartDirPath_;
    bool running_ = false;
    QElapsedTimer sinceEvents_;
    QPointer<QEventLoop> pauseLoop_;

    // Heights in twips as last set by the run; the window's height is the
    // text area's plus 1030.
    int textAreaHeightTw_ = 4640;

    bool blnPaused = false;
    bool blnReportSuppressed = false;
    qint64 intFileCount = 0;
    qint64 intLineCount = 0;
    qint64 intNumFoldersRemoved = 0;
    qint64 lngTotalBytes = 0;
};
