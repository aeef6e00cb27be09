// The terminal host of a run: the report goes to standard output line by
// line, each line once it is complete, with the report window's text and Unix line ends; questions
// are asked on the terminal (prompt on standard error, answer on standard
// input); a long file's progress is one line on standard error that is
// written over, when standard error is a terminal.
//
// A question that has no safe default (a sensitive extension, the anti-virus
// advice, a read-only file) is answered NotAsked when there is no terminal or
// the user gave --yes, so its file is left alone and its line says so; with
// --force the sensitive extension is answered yes without a question, and
// the other two stay as they are. The per-file confirmation is asked only
// where there is a terminal.
#pragma once

#include "run/RunHost.h"
#include "run/RunRecord.h"

#include <QByteArray>
#include <QString>
#include <optional>

class TerminalHost : public RunHost {
public:
    struct Settings {
        int input = 0;             // where answers are read
        int output = 1;            // the report
        int messages = 2;          // questions, progress, messages
        bool interactive = false;  // questions can be asked
        bool progress = false;     // messages go to a terminal
        bool yes = false;          // --yes: ask nothing
        bool force = false;        // --force: a sensitive extension is answered yes, unasked
    };
    explicit TerminalHost(const Settings &settings);

    // The report could not be written (a closed pipe, a full disk): the run
    // was stopped at the next file.
    bool OutputFailed() const { return outputFailed_; }
    int OutputError() const { return outputError_; }   // errno of the failed write

    // A line for standard error, cleared of any progress shown.
    void Message(const QString &text);

    // Reads one answer after showing the prompt; nothing at the end of the
    // input or when a stop signal came.
    std::optional<QString> Ask(const QString &prompt);

    // --record: where each file's outcome goes (nullptr: no record kept).
    void KeepRecord(RunRecord *record) { record_ = record; }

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

private:
    bool CanAsk() const { return settings_.interactive && !settings_.yes; }
    void WriteLines();
    bool Write(int fd, const QByteArray &bytes);
    void ClearProgress();

    Settings settings_;
    QString pending_;          // the report's line not yet complete
    bool outputFailed_ = false;
    int outputError_ = 0;
    bool adviceOn_ = true;     // the anti-virus query and advice, until the user switches them off
    bool progressShown_ = false;
    RunRecord *record_ = nullptr;
};

// SIGINT and SIGTERM stop a run at the next file (the files in hand are
// finished); a second one ends the program at once. SIGHUP (a closed
// terminal, a lost SSH session) stops it the same way, however often it
// comes, unless hang-ups were ignored when the program started. SIGPIPE is
// ignored, so a closed pipe shows as a failed write instead of ending the
// program halfway through a file.
void CatchStopSignals();
bool StopSignalled();
