#include "cli/TerminalRun.h"

#include "cli/FillAfterPurge.h"
#include "cli/FillAfterPurge.h"
#include "cli/TerminalHost.h"
#include "run/PurgeTypeTexts.h"
#include "platform/FolderEntries.h"
#include "platform/NameBytes.h"
#include "run/FolderReading.h"
#include "run/MountsLeftOut.h"
#include "run/PurgeConfirmationText.h"
#include "run/RecordPlace.h"
#include "run/Run.h"
#include "run/RunRecordJson.h"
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
    const QByteArray bytes = text.toLocal8Bit();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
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

// The matching files directly in the folder, as the window's commands count
// them; -1 when the folder cannot be read (the error says why). leftForDot:
// the files passed over only for the dot in their names.
qint64 CountMatching(const QString &folder, const QString &filespec, QString *error, qint64 *leftForDot)
{
    const FolderReading reading = ReadFolder(HeldFolder::Open(NameBytes(folder), FolderLink::Follow));
    if (!reading.ok) {
        *error = reading.error;
        return -1;
    }
    qint64 count = 0;
    for (const QByteArray &name : reading.files) {
        const QString text = NameText(name);
        if (MatchesFilespec(text, filespec, true))
            ++count;
        else if (LeftForItsDot(text, filespec, true))
            ++*leftForDot;
    }
    return count;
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
    const PurgeOptions &o = request.options;
    QStringList chosen;
    if (o.blnPurgeSlack)
        chosen << QStringLiteral("Purge slack area");
    if (o.blnDoNotDeletePurgedFiles)
        chosen << QStringLiteral("Do not delete purged files (so I can look at the result)");
    if (o.blnOKToPurgeReadOnlyFiles)
        chosen << QStringLiteral("OK to purge read-only files");
    if (!o.blnVerifyLastPass)
        chosen << QStringLiteral("Do not read the last pass back to check it (--no-verify)");
    if (o.blnFolderNamesOnly)
        chosen << QStringLiteral("Include only folder names in report");
    if (o.blnDeleteEmptyFolders)
        chosen << QStringLiteral("Delete any folder in which all files have been deleted");
    if (request.blnConfirmFiles)
        chosen << QStringLiteral("Confirm purge operation for each file");
    if (force)
        chosen << QStringLiteral("Purge files with a sensitive extension without asking (--force)");
    QString text = QStringLiteral("Purge type: ") + request.strPurgeTypeCaption + QLatin1Char('\n');
    for (const QString &option : chosen)
        text += QStringLiteral("  ") + option + QLatin1Char('\n');
    return text;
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

// Everything of the request but its target.
RunRequest RequestOf(const CommandLine &line)
{
    RunRequest request;
    request.kind = line.kind;
    request.blnSubdirectories = line.blnSubdirectories;
    request.blnConfirmFiles = line.blnConfirmFiles;
    request.intPurgeType = line.intPurgeType;
    request.intNumberOfPasses = line.intNumberOfPasses;
    request.intNumOverwrites = line.intNumberOfPasses * OverwritesPerPass(line.intPurgeType);
    request.strPurgeTypeCaption = PurgeTypeLabelText(PurgeTypeCaption(line.intPurgeType), line.intNumberOfPasses,
                                                     request.intNumOverwrites,
                                                     Unscramble(strScrambledOverwriteNoun));
    request.options = line.options;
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

// The question's answer, or the refusal when nobody can answer it: Done to
// go on, Usage or Cancelled to end with.
ExitStatus AskForYes(TerminalHost &host, const TerminalHost::Settings &settings, const QString &question,
                     const QString &notes, const QString &chosenOptions, bool several)
{
    if (!settings.interactive) {
        host.Message(question);
        host.Message(QStringLiteral("No files purged: there is no terminal to answer this question. "
                                    "Give --yes to purge without it."));
        return ExitStatus::Usage;
    }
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
    if (!target.ok)
        return UsageError(target.error);
    if (line.kind == RunKind::Purge && !line.blnNoPreserveRoot && IsRootFolder(target.strDirpath))
        return UsageError(RootFolderRefusal() + QStringLiteral(" (--no-preserve-root allows it.)"));
    if (target.singleFile && !line.strFilespec.isEmpty())
        return UsageError(QStringLiteral("--spec goes with a folder; %1 is a file.").arg(path));

    const TerminalHost::Settings settings = SettingsOf(line);
    if (line.blnConfirmFiles && !settings.interactive)
        return UsageError(QStringLiteral("--confirm asks on a terminal, and there is none."));

    RunRequest request = RequestOf(line);
    request.strDirpath = target.strDirpath;
    request.strFilespec = line.strFilespec.isEmpty() ? target.strFilespec : line.strFilespec;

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
    const QString shownFolder = ShownText(request.strDirpath);
    const QString shownFilespec = ShownText(request.strFilespec);
    QString countError;
    qint64 leftForDot = 0;
    const qint64 numFiles = CountMatching(request.strDirpath, request.strFilespec, &countError, &leftForDot);
    if (numFiles < 0)
        host.Message(QStringLiteral("quillon: ") + shownFolder + QStringLiteral(": ") + countError);
    if (numFiles == 0 && !request.blnSubdirectories) {
        host.Message(IsMultipleFiles(request.strFilespec)
                         ? QStringLiteral("There are no files in ") + shownFolder + QStringLiteral(" matching ")
                               + shownFilespec + QLatin1Char('.')
                         : QStringLiteral("File ") + shownFilespec + QStringLiteral(" not found."));
        if (leftForDot > 0)
            host.Message(LeftForDotNote(leftForDot, shownFilespec));
        return ExitStatus::FilesLeft;
    }

    if (request.kind == RunKind::Purge && !line.blnYes) {
        const QString question = ComposePurgeConfirmation(shownFolder, shownFilespec,
                                                          request.blnSubdirectories,
                                                          IsMultipleFiles(request.strFilespec), numFiles);
        // What overwriting cannot reach on this storage, as the window shows
        // it under the question.
        QString notes;
        if (settings.interactive) {
            for (const QString &note : PurgeTargetNotes(request.strDirpath, request.strFilespec,
                                                        request.blnSubdirectories, request.storageFacts))
                notes += QLatin1Char('\n') + note + QLatin1Char('\n');
            const QString mountsLeftOut =
                MountsLeftOutNote(request.strDirpath, request.blnSubdirectories, request.blnCrossMounts);
            if (!mountsLeftOut.isEmpty())
                notes += QLatin1Char('\n') + mountsLeftOut + QLatin1Char('\n');
        }
        const ExitStatus answer = AskForYes(host, settings, question, notes, ChosenOptions(request, line.blnForce),
                                            request.blnSubdirectories || numFiles > 1);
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
        if (!target.ok)
            return UsageError(target.error);
        if (line.kind == RunKind::Purge && !line.blnNoPreserveRoot && IsRootFolder(target.strDirpath))
            return UsageError(RootFolderRefusal() + QStringLiteral(" (--no-preserve-root allows it.)"));
        if (target.singleFile && !line.strFilespec.isEmpty())
            return UsageError(QStringLiteral("--spec goes with a folder; %1 is a file.").arg(path));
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
    QList<ConfirmedTarget> confirmed;
    qint64 numFiles = 0;
    for (const RunTargetItem &part : std::as_const(parts)) {
        const QString shownFolder = ShownText(part.strDirpath);
        QString countError;
        qint64 leftForDot = 0;
        const qint64 count = part.fileNames.isEmpty()
            ? CountMatching(part.strDirpath, part.strFilespec, &countError, &leftForDot)
            : CountNamedFiles(part.strDirpath, part.fileNames, &countError);
        if (count < 0)
            host.Message(QStringLiteral("quillon: ") + shownFolder + QStringLiteral(": ") + countError);
        if (count == 0 && !request.blnSubdirectories) {
            somethingLeft = true;
            if (!part.fileNames.isEmpty()) {
                for (const QByteArray &name : part.fileNames)
                    host.Message(QStringLiteral("File ") + ShownName(name) + QStringLiteral(" not found."));
                continue;
            }
            host.Message(IsMultipleFiles(part.strFilespec)
                             ? QStringLiteral("There are no files in ") + shownFolder + QStringLiteral(" matching ")
                                   + ShownText(part.strFilespec) + QLatin1Char('.')
                             : QStringLiteral("File ") + ShownText(part.strFilespec) + QStringLiteral(" not found."));
            if (leftForDot > 0)
                host.Message(LeftForDotNote(leftForDot, ShownText(part.strFilespec)));
            continue;
        }
        request.targets.append(part);
        ConfirmedTarget shown{shownFolder, ShownText(part.strFilespec), {}, count};
        for (const QByteArray &name : part.fileNames)
            shown.names << ShownName(name);
        confirmed.append(shown);
        numFiles += std::max<qint64>(count, 0);
    }
    if (request.targets.isEmpty())
        return ExitStatus::FilesLeft;
    request.strDirpath = request.targets.constFirst().strDirpath;
    request.strFilespec = request.targets.constFirst().strFilespec;

    if (request.kind == RunKind::Purge && !line.blnYes) {
        const QString question = ComposeSeveralTargetsConfirmation(confirmed, request.blnSubdirectories);
        // What overwriting cannot reach, for every storage under the targets.
        QStringList notes;
        if (settings.interactive) {
            for (const RunTargetItem &part : std::as_const(request.targets)) {
                QStringList filespecs{part.strFilespec};
                if (!part.fileNames.isEmpty()) {
                    filespecs.clear();
                    for (const QByteArray &name : part.fileNames)
                        filespecs << NameText(name);
                }
                for (const QString &filespec : std::as_const(filespecs))
                    notes << PurgeTargetNotes(part.strDirpath, filespec, request.blnSubdirectories,
                                              request.storageFacts);
                notes << MountsLeftOutNote(part.strDirpath, request.blnSubdirectories, request.blnCrossMounts);
            }
            notes.removeAll(QString());
            notes.removeDuplicates();
        }
        QString noteText;
        for (const QString &note : std::as_const(notes))
            noteText += QLatin1Char('\n') + note + QLatin1Char('\n');
        const ExitStatus answer = AskForYes(host, settings, question, noteText, ChosenOptions(request, line.blnForce),
                                            request.blnSubdirectories || numFiles > 1);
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
