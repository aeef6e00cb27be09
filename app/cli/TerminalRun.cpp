#include "cli/TerminalRun.h"

#include "cli/FillAfterPurge.h"
#include "cli/TerminalHost.h"
#include "main/PurgeTypeTexts.h"
#include "platform/FolderEntries.h"
#include "platform/NameBytes.h"
#include "run/FolderReading.h"
#include "run/MountsLeftOut.h"
#include "run/PurgeConfirmationText.h"
#include "run/Run.h"
#include "run/RunTarget.h"
#include "run/StorageNotes.h"
#include "scrambler/ScrambledTexts.h"
#include "scrambler/Scrambling.h"
#include "util/NameMatching.h"

#include <QFile>

#include <cerrno>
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

    // A target that is not there (or cannot be reached) is no mistake of the
    // command line: the system's word for it and exit status 1, as rm and
    // shred give.
    struct stat st;
    if (!line.path.isEmpty() && ::lstat(QFile::encodeName(line.path).constData(), &st) != 0) {
        const int error = errno;
        Print(2, QStringLiteral("quillon: ") + ShownText(line.path) + QStringLiteral(": ") + SystemErrorText(error)
                     + QLatin1Char('\n'));
        return ExitStatus::FilesLeft;
    }
    const PathTarget target = TargetOfPath(line.path);
    if (!target.ok)
        return UsageError(target.error);
    if (line.kind == RunKind::Purge && !line.blnNoPreserveRoot && IsRootFolder(target.strDirpath))
        return UsageError(RootFolderRefusal() + QStringLiteral(" (--no-preserve-root allows it.)"));
    if (target.singleFile && !line.strFilespec.isEmpty())
        return UsageError(QStringLiteral("--spec goes with a folder; %1 is a file.").arg(line.path));

    TerminalHost::Settings settings;
    settings.interactive = ::isatty(0) && ::isatty(2);
    settings.progress = ::isatty(2);
    settings.yes = line.blnYes;
    settings.force = line.blnForce;
    if (line.blnConfirmFiles && !settings.interactive)
        return UsageError(QStringLiteral("--confirm asks on a terminal, and there is none."));

    RunRequest request;
    request.kind = line.kind;
    request.strDirpath = target.strDirpath;
    request.strFilespec = line.strFilespec.isEmpty() ? target.strFilespec : line.strFilespec;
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
    request.blnTellOfFill = !line.blnFillFreeSpace;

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
        if (!settings.interactive) {
            host.Message(question);
            host.Message(QStringLiteral("No files purged: there is no terminal to answer this question. "
                                        "Give --yes to purge without it."));
            return ExitStatus::Usage;
        }
        // What overwriting cannot reach on this storage, as the window shows
        // it under the question.
        QString notes;
        for (const QString &note : PurgeTargetNotes(request.strDirpath, request.strFilespec,
                                                    request.blnSubdirectories, request.storageFacts))
            notes += QLatin1Char('\n') + note + QLatin1Char('\n');
        const QString mountsLeftOut =
            MountsLeftOutNote(request.strDirpath, request.blnSubdirectories, request.blnCrossMounts);
        if (!mountsLeftOut.isEmpty())
            notes += QLatin1Char('\n') + mountsLeftOut + QLatin1Char('\n');
        const bool several = request.blnSubdirectories || numFiles > 1;
        const std::optional<QString> answer =
            host.Ask(question + QLatin1Char('\n') + notes + ChosenOptions(request, line.blnForce)
                     + QStringLiteral("Type yes to purge %1, anything else cancels: ")
                           .arg(several ? QStringLiteral("these files") : QStringLiteral("this file")));
        if (answer != QStringLiteral("yes")) {
            host.Message(QStringLiteral("No files purged."));
            return ExitStatus::Cancelled;
        }
    }

    RunResult result;
    {
        Run run(request, host);
        run.ProcessFiles();
        result = run.Result();
    }
    bool filled = true;
    if (line.blnFillFreeSpace && !result.blnStopped && !host.OutputFailed()) {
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
    const ExitStatus status = StatusOf(request, result, host.OutputFailed());
    return status == ExitStatus::Done && !filled ? ExitStatus::FilesLeft : status;
}
