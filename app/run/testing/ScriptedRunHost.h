// A host for run tests without any widget: it keeps the report as plain
// text, answers each question of a purge from its script, stops or pauses
// the run after the file a test chooses, and records what it was asked,
// in order, so a test can check which questions came for which files.
#pragma once

#include "run/RunHost.h"

#include <QList>
#include <QStringList>
#include <limits>
#include <utility>

class ScriptedRunHost : public RunHost {
public:
    QString report;
    qsizetype capacity = std::numeric_limits<qsizetype>::max();

    // Answers. Confirmations are taken in turn (No once they run out).
    PurgeQueryAnswer sensitiveAnswer = PurgeQueryAnswer::No;
    AntiVirusAnswer antiVirusAnswer = AntiVirusAnswer::GoOn;
    QList<ConfirmAnswer> confirmAnswers;
    ReadOnlyAnswer readOnlyAnswer = ReadOnlyAnswer::No;
    bool reportFullGoOn = true;
    // The answer at the first yield after the walk took up the file whose
    // path ends with "/" + afterFile (Pause or Stop, as a user's click while
    // the file is on its way); GoOn at every other yield.
    QString afterFile;
    YieldAnswer answerAfterFile = YieldAnswer::Stop;
    // How a pause ends.
    YieldAnswer pauseEnd = YieldAnswer::GoOn;

    // What happened, in order: "<question> <path>" for each question
    // ("purge query", "anti-virus", "confirm", "read-only"), "report full",
    // "pause", and "failure: <text>".
    QStringList events;
    // What the run told of each volume's trim, in order.
    QList<std::pair<quint64, RecordedTrim>> trims;
    QList<qint64> folderCounts;
    // The files the run waited for (FileStarted), with whether their line
    // was shown, and how many of them it saw finished.
    QList<std::pair<QString, bool>> filesStarted;
    int filesFinished = 0;
    QString reportAtPause;
    // The report as it stood when each question was asked, in order.
    QStringList reportAtQuestion;
    int progressShown = 0;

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
    void FileTakenUp(const QString &path) override;
    void FileStarted(const QString &path, bool lineShown) override { filesStarted.append({path, lineShown}); }
    void ShowFileProgress(const QString &path, qint64 done, qint64 total, const QString &detail) override;
    void FileFinished() override { ++filesFinished; }
    void VolumeTrimmed(quint64 mountId, const RecordedTrim &trim) override { trims.append({mountId, trim}); }

private:
    bool afterFileTakenUp_ = false;
};
