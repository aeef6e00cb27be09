/*
 * Stands in for the user during a run: the report grows in one string, and a question is noted in
 * events before its preset answer goes back. FileTakenUp and Yield work as a pair through one
 * flag, which places a stop or pause after a chosen file.
 */
#include "run/testing/ScriptedRunHost.h"

bool ScriptedRunHost::AppendReport(QStringView text)
{
    // Text is taken whole or not at all: with capacity 10 and 8 characters held, 2 more fit, while
    // 3 leave the report as it was.
    if (report.size() + text.size() > capacity)
        return false;
    report += text;
    return true;
}

void ScriptedRunHost::AppendClosing(QStringView text)
{
    // No capacity check here, so a full report still gets its closing.
    report += text;
}

void ScriptedRunHost::CutReport(qsizetype characters)
{
    report.chop(qMin(characters, report.size()));
}

YieldAnswer ScriptedRunHost::Yield()
{
    if (!afterFileTakenUp_)
        return YieldAnswer::GoOn;
    // Cleared before answering, so one file taken up gives the scripted answer once.
    afterFileTakenUp_ = false;
    return answerAfterFile;
}

void ScriptedRunHost::FileTakenUp(const QString &path)
{
    // The slash makes the whole file name count: "a.txt" fits "/t/a.txt" but not "/t/ba.txt".
    if (!afterFile.isEmpty() && path.endsWith(QLatin1Char('/') + afterFile))
        afterFileTakenUp_ = true;
}

YieldAnswer ScriptedRunHost::WaitOutPause()
{
    events.append(QStringLiteral("pause"));
    reportAtPause = report;
    return pauseEnd;
}

PurgeQueryAnswer ScriptedRunHost::AskSensitiveExtension(const QString &path, const QString &)
{
    events.append(QStringLiteral("purge query ") + path);
    reportAtQuestion.append(report);
    return sensitiveAnswer;
}

AntiVirusAnswer ScriptedRunHost::AdviseAntiVirus(const QString &path)
{
    events.append(QStringLiteral("anti-virus ") + path);
    reportAtQuestion.append(report);
    return antiVirusAnswer;
}

ConfirmAnswer ScriptedRunHost::ConfirmFile(const QString &path)
{
    events.append(QStringLiteral("confirm ") + path);
    reportAtQuestion.append(report);
    return confirmAnswers.isEmpty() ? ConfirmAnswer::No : confirmAnswers.takeFirst();
}

ReadOnlyAnswer ScriptedRunHost::AllowReadOnly(const QString &path)
{
    events.append(QStringLiteral("read-only ") + path);
    reportAtQuestion.append(report);
    return readOnlyAnswer;
}

bool ScriptedRunHost::ReportFull(RunKind)
{
    events.append(QStringLiteral("report full"));
    return reportFullGoOn;
}

void ScriptedRunHost::TellFailure(const QString &text)
{
    events.append(QStringLiteral("failure: ") + text);
}

void ScriptedRunHost::FolderEntered(const QString &, qint64 matchingFiles)
{
    folderCounts.append(matchingFiles);
}

void ScriptedRunHost::ShowFileProgress(const QString &, qint64, qint64, const QString &)
{
    ++progressShown;
}
