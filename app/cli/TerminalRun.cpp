#include "cli/TerminalRun.h"

#include "cli/FillAfterPurge.h"
#include "cli/TerminalHost.h"
#include "platform/FolderEntries.h"
#include "platform/NameBytes.h"
#include "platform/WriteAll.h"
#include "run/PurgeTypeTexts.h"
#include "run/RecordPlace.h"
#include "run/Run.h"
#include "run/RunPreparation.h"
#include "run/RunRecordJson.h"
#include "run/RunSetup.h"
#include "run/RunTarget.h"
#include "run/StorageNotes.h"
#include "scrambling/ScrambledTexts.h"
#include "scrambling/Scrambling.h"
#include "util/NameMatching.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// False when the text could not be written in full (errno says why).
bool Print(int fd, const QString &text)
{
    return WriteAll(fd, text.toLocal8Bit());
}

// The help or the version on standard output. A write that fails (a full
// disk, /dev/full) is an error, as for any program whose output is its work;
// a reader that has gone (a closed pipe) is not worth a word.
ExitStatus PrintOutput(const QString &text)
{
    ::signal(SIGPIPE, SIG_IGN);
    if (Print(1, text))
        return ExitStatus::Done;
    const int error = errno;
    if (error != EPIPE)
        Print(2, QStringLiteral("quillon: write error: ") + SystemErrorText(error) + QLatin1Char('\n'));
    return ExitStatus::FilesLeft;
}

// error: as made, with the paths and values the user gave; it is shown
// escaped as the report shows names, so that a control character in an
// argument cannot act on the terminal (the messages' own words hold none).
ExitStatus UsageError(const QString &error)
{
    Print(2, QStringLiteral("quillon: ") + ShownText(error) + QStringLiteral("\nTry 'quillon --help'.\n"));
    return ExitStatus::Usage;
}

// "*" reads like "every file" to a shell user, but takes names without a dot
// only: say what was left, so that nobody believes a folder purged.
QString LeftForDotNote(qint64 count, const QString &shownFilespec)
{
    return QStringLiteral("quillon: %1 %2 left out because %3 a dot: the file specification \"%4\" "
                          "takes only names without one (\"*.*\" takes every file).")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("file was") : QStringLiteral("files were"))
        .arg(count == 1 ? QStringLiteral("its name has") : QStringLiteral("their names have"))
        .arg(shownFilespec);
}

QString ChosenOptions(const RunRequest &request, bool force)
{
    QStringList chosen = ChosenOptionCaptions(request);
    if (force)
        chosen << QStringLiteral("Purge files with a sensitive extension without asking (--force)");
    QString text = QStringLiteral("Purge type: ") + request.strPurgeTypeCaption + QLatin1Char('\n');
    for (const QString &option : std::as_const(chosen))
        text += QStringLiteral("  ") + option + QLatin1Char('\n');
    return text;
}

// A target's folder that cannot be read (the run still goes on).
QString CountFailureText(const QString &folder, const QString &error)
{
    return QStringLiteral("quillon: ") + ShownText(folder) + QStringLiteral(": ") + error;
}

ExitStatus StatusOf(const RunRequest &request, const RunResult &result, bool outputFailed)
{
    if (outputFailed)
        return ExitStatus::FilesLeft;
    if (result.blnStoppedByUser)
        return ExitStatus::Cancelled;
    // As "rm --one-file-system" does, a folder left out is a file not handled.
    if (result.blnStopped || result.intFoldersNotRead > 0 || result.intFoldersLeftOut > 0)
        return ExitStatus::FilesLeft;
    const qint64 handled = request.kind == RunKind::List ? result.intFileCount : result.intNumFilesPurged;
    return handled < result.intFilesMatched ? ExitStatus::FilesLeft : ExitStatus::Done;
}

// The command line in the place of the main window's setup, so that the
// request is made as the window makes it.
class CommandLineSetup : public RunSetup {
public:
    explicit CommandLineSetup(const CommandLine &line) : line_(line) {}

    bool Subdirectories() const override { return line_.blnSubdirectories; }
    bool ConfirmFiles() const override { return line_.blnConfirmFiles; }
    int PurgeType() const override { return line_.intPurgeType; }
    int NumberOfPasses() const override { return line_.intNumberOfPasses; }
    int NumOverwrites() const override { return line_.intNumberOfPasses * OverwritesPerPass(line_.intPurgeType); }
    QString PurgeTypeCaption() const override
    {
        return PurgeTypeLabelText(::PurgeTypeCaption(line_.intPurgeType), line_.intNumberOfPasses, NumOverwrites(),
                                  Unscramble(strScrambledOverwriteNoun));
    }
    void SetNumFiles(qint64) override {}

private:
    const CommandLine &line_;
};

// The request for one target (or, with none given, everything but its
// targets).
RunRequest RequestOf(const CommandLine &line, const QString &folder = QString(), const QString &filespec = QString())
{
    RunRequest request = RequestFromSetup(line.kind, CommandLineSetup(line), folder, filespec, line.options);
    request.blnCrossMounts = line.blnCrossMounts;
    // The report's note on filling a copy-on-write volume is for those who
    // have not asked for the fill already.
    request.blnTellOfFill = !line.blnFillFreeSpace;
    return request;
}

TerminalHost::Settings SettingsOf(const CommandLine &line)
{
    TerminalHost::Settings settings;
    // Names read from standard input leave it no terminal to answer on.
    settings.interactive = ::isatty(0) && ::isatty(2) && line.files0From != QLatin1String("-");
    settings.progress = ::isatty(2);
    settings.yes = line.blnYes;
    settings.force = line.blnForce;
    return settings;
}

// A path that is not there (or cannot be reached) is no mistake of the
// command line: the system's word for it, as rm and shred give. False then.
bool PathIsThere(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(NameBytes(path).constData(), &st) == 0)
        return true;
    const int error = errno;
    Print(2, QStringLiteral("quillon: ") + ShownText(path) + QStringLiteral(": ") + SystemErrorText(error)
                 + QLatin1Char('\n'));
    return false;
}

// A target the command line may not have, told as a usage error; nothing
// when it may.
std::optional<ExitStatus> Refusal(const CommandLine &line, const QString &path, const PathTarget &target)
{
    if (!target.ok)
        return UsageError(target.error);
    if (line.kind == RunKind::Purge && !line.blnNoPreserveRoot && IsRootFolder(target.strDirpath))
        return UsageError(RootFolderRefusal() + QStringLiteral(" (--no-preserve-root allows it.)"));
    if (target.singleFile && !line.strFilespec.isEmpty())
        return UsageError(QStringLiteral("--spec goes with a folder; %1 is a file.").arg(path));
    return std::nullopt;
}

// The purge question's answer, or the refusal when nobody can answer it:
// Done to go on, Usage or Cancelled to end with. numFiles: the count of each
// of the request's targets. Under the question, where it is asked, what
// overwriting cannot reach on the storage under the targets, as the window
// shows it.
ExitStatus AskForYes(TerminalHost &host, const TerminalHost::Settings &settings, const RunRequest &request,
                     const QList<qint64> &numFiles, const QString &chosenOptions, bool several)
{
    const QString question = PurgeQuestion(request, numFiles);
    if (!settings.interactive) {
        host.Message(question);
        host.Message(QStringLiteral("No files purged: there is no terminal to answer this question. "
                                    "Give --yes to purge without it."));
        return ExitStatus::Usage;
    }
    QString notes;
    for (const QString &note : PurgeNotes(request))
        notes += QLatin1Char('\n') + note + QLatin1Char('\n');
    const std::optional<QString> answer =
        host.Ask(question + QLatin1Char('\n') + notes + chosenOptions
                 + QStringLiteral("Type yes to purge %1, anything else cancels: ")
                       .arg(several ? QStringLiteral("these files") : QStringLiteral("this file")));
    if (answer != QStringLiteral("yes")) {
        host.Message(QStringLiteral("No files purged."));
        return ExitStatus::Cancelled;
    }
    return ExitStatus::Done;
}

// The run itself and what is told after it; recordPath (when not empty)
// receives the run's record. With fillFreeSpace, each copy-on-write volume
// the purge wrote on has its free space filled afterwards.
ExitStatus RunAndTell(const RunRequest &request, TerminalHost &host, const QString &shownFilespec,
                      const QString &recordPath, bool fillFreeSpace)
{
    RunRecord record(request.storageFacts);
    if (!recordPath.isEmpty()) {
        record.Begin(request);
        host.KeepRecord(&record);
    }
    RunResult result;
    {
        Run run(request, host);
        run.ProcessFiles();
        result = run.Result();
    }
    host.KeepRecord(nullptr);
    bool recordFailed = false;
    if (!recordPath.isEmpty()) {
        record.End(result);
        QString error;
        recordFailed = !WriteRunRecordJson(record.Data(), recordPath, &error);
        if (recordFailed)
            host.Message(QStringLiteral("quillon: the record could not be written to ") + ShownText(recordPath)
                         + QStringLiteral(": ") + error);
    }
    bool filled = true;
    if (fillFreeSpace && !result.blnStopped && !host.OutputFailed()) {
        for (const QByteArray &volume : result.copyOnWriteVolumes) {
            if (StopSignalled())
                break;
            filled = FillFreeSpaceAfterPurge(NameText(volume), host) && filled;
        }
    }
    if (result.intFilesLeftForDot > 0)
        host.Message(LeftForDotNote(result.intFilesLeftForDot, shownFilespec));
    // A reader that has gone (quillon --list | head) ends a listing quietly;
    // a purge stopped so says that files are left.
    if (host.OutputFailed() && (host.OutputError() != EPIPE || request.kind == RunKind::Purge))
        host.Message(QStringLiteral("quillon: the report could not be written (") + SystemErrorText(host.OutputError())
                     + QStringLiteral("); the run was stopped."));
    const ExitStatus status = StatusOf(request, result, host.OutputFailed() || recordFailed);
    return status == ExitStatus::Done && !filled ? ExitStatus::FilesLeft : status;
}

// The names of a --files0-from file ("-": standard input), each ended by a
// NUL byte (the last one may lack it), as bytes turned into the text that
// stands for exactly those bytes. False, with the message, when the file
// cannot be read. An empty name is told (as du tells it) and left out:
// *emptyNames counts them.
bool ReadNames(const QString &file, QStringList *names, qint64 *emptyNames)
{
    QFile input;
    const bool fromStandardInput = file == QLatin1String("-");
    if (!fromStandardInput)
        input.setFileName(file);
    const bool opened = fromStandardInput ? input.open(0, QIODevice::ReadOnly) : input.open(QIODevice::ReadOnly);
    QByteArray bytes;
    if (opened)
        bytes = input.readAll();
    if (!opened || input.error() != QFileDevice::NoError) {
        Print(2, QStringLiteral("quillon: ") + (fromStandardInput ? QStringLiteral("standard input") : ShownText(file))
                     + QStringLiteral(": ") + input.errorString() + QLatin1Char('\n'));
        return false;
    }
    QList<QByteArray> pieces = bytes.split('\0');
    if (!pieces.isEmpty() && pieces.constLast().isEmpty())
        pieces.removeLast();
    const QString where = fromStandardInput ? QStringLiteral("-") : ShownText(file);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i].isEmpty()) {
            Print(2, QStringLiteral("quillon: %1:%2: invalid zero-length file name\n").arg(where).arg(i + 1));
            ++*emptyNames;
            continue;
        }
        *names << NameText(pieces[i]);
    }
    return true;
}

ExitStatus RunOneTarget(const CommandLine &line, const QString &path)
{
    if (!PathIsThere(path))
        return ExitStatus::FilesLeft;
    const PathTarget target = TargetOfPath(path);
    if (const std::optional<ExitStatus> refused = Refusal(line, path, target))
        return *refused;

    const TerminalHost::Settings settings = SettingsOf(line);
    if (line.blnConfirmFiles && !settings.interactive)
        return UsageError(QStringLiteral("--confirm asks on a terminal, and there is none."));

    const RunRequest request =
        RequestOf(line, target.strDirpath, line.strFilespec.isEmpty() ? target.strFilespec : line.strFilespec);

    // Refused before anything is asked or done, as any mistake of the
    // command line.
    if (!line.strRecordPath.isEmpty()) {
        const QString refusal = RecordPlaceRefusal(line.strRecordPath, request);
        if (!refusal.isEmpty())
            return UsageError(QStringLiteral("--record: ") + refusal);
    }

    CatchStopSignals();
    TerminalHost host(settings);

    // Without subfolders there must be a matching file, as in the window; a
    // folder that cannot be read still runs, and its report says why.
    // Shown escaped, as the report shows names: a control character in a
    // path must not act on the terminal.
    const QString shownFilespec = ShownText(request.strFilespec);
    const TargetCount count = CountTarget(TargetsOf(request).constFirst());
    if (count.numFiles < 0)
        host.Message(CountFailureText(request.strDirpath, count.error));
    if (!TargetHasWork(count.numFiles, request.blnSubdirectories)) {
        host.Message(NoFilesText(request.strDirpath, request.strFilespec));
        if (count.leftForDot > 0)
            host.Message(LeftForDotNote(count.leftForDot, shownFilespec));
        return ExitStatus::FilesLeft;
    }

    if (request.kind == RunKind::Purge && !line.blnYes) {
        const ExitStatus answer =
            AskForYes(host, settings, request, {count.numFiles}, ChosenOptions(request, line.blnForce),
                      PurgesSeveralFiles(request.blnSubdirectories, count.numFiles));
        if (answer != ExitStatus::Done)
            return answer;
    }
    return RunAndTell(request, host, shownFilespec, line.strRecordPath, line.blnFillFreeSpace);
}

// Several files and folders in one run. Every path is checked before
// anything is done: one that cannot be a target ends the command with
// nothing done, as for one path; one that is not there is told and the
// others are still done, with exit status 1 at the end, as rm and shred do.
// Files of one folder are one target of the run, so the report shows
// their folder once; a path named twice is done once.
ExitStatus RunSeveralTargets(const CommandLine &line, const QStringList &paths, bool somethingLeft)
{
    QList<RunTargetItem> parts;
    QString onePath;
    for (const QString &path : paths) {
        if (!PathIsThere(path)) {
            somethingLeft = true;
            continue;
        }
        onePath = path;
        const PathTarget target = TargetOfPath(path);
        if (const std::optional<ExitStatus> refused = Refusal(line, path, target))
            return *refused;
        if (target.singleFile) {
            const QByteArray name = NameBytes(target.strFilespec);
            auto same = std::find_if(parts.begin(), parts.end(), [&](const RunTargetItem &part) {
                return !part.fileNames.isEmpty() && part.strDirpath == target.strDirpath;
            });
            if (same == parts.end())
                parts.append({target.strDirpath, target.strFilespec, {name}});
            else if (!same->fileNames.contains(name))
                same->fileNames.append(name);
            continue;
        }
        const RunTargetItem folder{target.strDirpath,
                                   line.strFilespec.isEmpty() ? target.strFilespec : line.strFilespec, {}};
        if (std::none_of(parts.cbegin(), parts.cend(), [&](const RunTargetItem &part) {
                return part.fileNames.isEmpty() && part.strDirpath == folder.strDirpath;
            }))
            parts.append(folder);
    }
    // One path named twice (a.txt ./a.txt) is one target, told as one.
    if (!somethingLeft && parts.size() == 1 && parts.constFirst().fileNames.size() <= 1)
        return RunOneTarget(line, onePath);

    const TerminalHost::Settings settings = SettingsOf(line);
    if (line.blnConfirmFiles && !settings.interactive)
        return UsageError(QStringLiteral("--confirm asks on a terminal, and there is none."));
    RunRequest request = RequestOf(line);

    if (!line.strRecordPath.isEmpty()) {
        RunRequest every = request;
        every.targets = parts;
        const QString refusal = RecordPlaceRefusal(line.strRecordPath, every);
        if (!refusal.isEmpty())
            return UsageError(QStringLiteral("--record: ") + refusal);
    }

    CatchStopSignals();
    TerminalHost host(settings);

    // Each target as one target is counted: without subfolders a folder
    // with no matching file (or a file gone meanwhile) is told and left
    // out, and the others are done.
    const QString shownFilespec = ShownText(line.strFilespec.isEmpty() ? QStringLiteral("*.*") : line.strFilespec);
    QList<qint64> counts;
    qint64 numFiles = 0;
    for (const RunTargetItem &part : std::as_const(parts)) {
        const TargetCount count = CountTarget(part);
        if (count.numFiles < 0)
            host.Message(CountFailureText(part.strDirpath, count.error));
        if (!TargetHasWork(count.numFiles, request.blnSubdirectories)) {
            somethingLeft = true;
            if (!part.fileNames.isEmpty()) {
                for (const QByteArray &name : part.fileNames)
                    host.Message(FileNotFoundText(name));
                continue;
            }
            host.Message(NoFilesText(part.strDirpath, part.strFilespec));
            if (count.leftForDot > 0)
                host.Message(LeftForDotNote(count.leftForDot, ShownText(part.strFilespec)));
            continue;
        }
        request.targets.append(part);
        counts.append(count.numFiles);
        numFiles += std::max<qint64>(count.numFiles, 0);
    }
    if (request.targets.isEmpty())
        return ExitStatus::FilesLeft;
    request.strDirpath = request.targets.constFirst().strDirpath;
    request.strFilespec = request.targets.constFirst().strFilespec;

    if (request.kind == RunKind::Purge && !line.blnYes) {
        const ExitStatus answer = AskForYes(host, settings, request, counts, ChosenOptions(request, line.blnForce),
                                            PurgesSeveralFiles(request.blnSubdirectories, numFiles));
        if (answer != ExitStatus::Done)
            return answer;
    }
    const ExitStatus status = RunAndTell(request, host, shownFilespec, line.strRecordPath, line.blnFillFreeSpace);
    return status == ExitStatus::Done && somethingLeft ? ExitStatus::FilesLeft : status;
}

} // namespace

ExitStatus RunCommandLine(const CommandLine &line)
{
    switch (line.mode) {
    case CommandLine::Help:
        return PrintOutput(line.helpText);
    case CommandLine::Version:
        return PrintOutput(QStringLiteral("quillon %1\n").arg(QStringLiteral(QUILLON_VERSION)));
    case CommandLine::UsageError:
        return UsageError(line.error);
    case CommandLine::Window:
        return UsageError(QStringLiteral("Nothing to do on the terminal."));
    case CommandLine::Terminal:
        break;
    }

    QStringList paths = line.paths;
    qint64 emptyNames = 0;
    if (!line.files0From.isEmpty()) {
        if (!ReadNames(line.files0From, &paths, &emptyNames))
            return ExitStatus::FilesLeft;
        if (paths.isEmpty()) {
            Print(2, QStringLiteral("quillon: no file or folder is named in %1.\n")
                         .arg(line.files0From == QLatin1String("-") ? QStringLiteral("standard input")
                                                                    : ShownText(line.files0From)));
            return ExitStatus::FilesLeft;
        }
    }
    if (paths.size() == 1 && emptyNames == 0)
        return RunOneTarget(line, paths.first());
    return RunSeveralTargets(line, paths, emptyNames > 0);
}
