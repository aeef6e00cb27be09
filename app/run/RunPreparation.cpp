/*
 * Counts what a request's targets hold and words the texts that come before a run. TargetsOf gives
 * a request with one folder the same shape as one with a list of targets; PurgeNotes walks that
 * list, and the counts handed to PurgeQuestion must follow its order. Folder paths and names go
 * through ShownText or ShownName on their way into a sentence, while counting and storage lookups
 * take them unescaped. Nothing is kept between calls, so a host may ask again after the request
 * has changed.
 */
#include "run/RunPreparation.h"

#include "platform/FolderEntries.h"
#include "platform/NameBytes.h"
#include "run/MountsLeftOut.h"
#include "run/PurgeConfirmationText.h"
#include "run/RunTarget.h"
#include "run/StorageNotes.h"
#include "util/FileProc.h"

#include <algorithm>

TargetCount CountTarget(const RunTargetItem &target)
{
    TargetCount count;
    // Named files win over the file specification, which is then not read. No pattern is matched
    // on this path, so leftForDot stays 0.
    if (!target.fileNames.isEmpty()) {
        count.numFiles = CountNamedFiles(target.strDirpath, target.fileNames, &count.error);
        return count;
    }
    int error = 0;
    count.numFiles = CountMatchingFiles(target.strDirpath, target.strFilespec, &error, &count.leftForDot);
    // Only a negative count is a failure. A readable folder without a match gives 0 and leaves
    // error empty.
    if (count.numFiles < 0)
        count.error = SystemErrorText(error);
    return count;
}

QList<RunTargetItem> TargetsOf(const RunRequest &request)
{
    if (!request.targets.isEmpty())
        return request.targets;
    // The empty third member marks a target without named files, so it is counted by its file
    // specification.
    return {RunTargetItem{request.strDirpath, request.strFilespec, {}}};
}

bool TargetHasWork(qint64 numFiles, bool subdirectories)
{
    // Testing for not 0, rather than for more than 0, lets an unreadable folder's -1 through. With
    // subfolders even 0 passes, since matches may lie deeper.
    return subdirectories || numFiles != 0;
}

QString NoFilesText(const QString &folder, const QString &filespec)
{
    if (!IsMultipleFiles(filespec))
        return QStringLiteral("File ") + ShownText(filespec) + QStringLiteral(" not found.");
    return QStringLiteral("There are no files in ") + ShownText(folder) + QStringLiteral(" matching ")
        + ShownText(filespec) + QLatin1Char('.');
}

QString FileNotFoundText(const QByteArray &name)
{
    return QStringLiteral("File ") + ShownName(name) + QStringLiteral(" not found.");
}

QString PurgeQuestion(const RunRequest &request, const QList<qint64> &numFiles, qsizetype maxLines)
{
    // value(0) gives 0 when the list is empty, where at(0) would be out of range.
    if (request.targets.isEmpty())
        return ComposePurgeConfirmation(ShownText(request.strDirpath), ShownText(request.strFilespec),
                                        request.blnSubdirectories, IsMultipleFiles(request.strFilespec),
                                        numFiles.value(0));
    QList<ConfirmedTarget> confirmed;
    for (qsizetype i = 0; i < request.targets.size(); ++i) {
        const RunTargetItem &target = request.targets.at(i);
        ConfirmedTarget shown{ShownText(target.strDirpath), ShownText(target.strFilespec), {}, numFiles.value(i)};
        for (const QByteArray &name : target.fileNames)
            shown.names << ShownName(name);
        confirmed.append(shown);
    }
    return ComposeSeveralTargetsConfirmation(confirmed, request.blnSubdirectories, maxLines);
}

QStringList PurgeNotes(const RunRequest &request)
{
    QStringList notes;
    for (const RunTargetItem &target : TargetsOf(request)) {
        // A file named by itself: its own flags count, so each is asked about.
        QStringList filespecs;
        for (const QByteArray &name : target.fileNames)
            filespecs << NameText(name);
        // Without named files the list gets this one entry, so the loop below runs exactly once.
        if (filespecs.isEmpty())
            filespecs << target.strFilespec;
        for (const QString &filespec : std::as_const(filespecs))
            notes << PurgeTargetNotes(target.strDirpath, filespec, request.blnSubdirectories, request.storageFacts);
        // Added once per target, outside the loop over its names, because it depends on the folder
        // and not on the file.
        notes << MountsLeftOutNote(target.strDirpath, request.blnSubdirectories, request.blnCrossMounts);
    }
    // Empty strings go first; removeDuplicates then keeps the first of equal notes, which
    // preserves the order of the targets.
    notes.removeAll(QString());
    notes.removeDuplicates();
    return notes;
}

bool PurgesSeveralFiles(bool subdirectories, qint64 numFiles)
{
    return subdirectories || numFiles > 1;
}

QString PurgeOptionCaption(PurgeOptionBox box)
{
    switch (box) {
    case PurgeOptionBox::PurgeSlack:
        return QStringLiteral("Purge slack area");
    case PurgeOptionBox::DoNotDeletePurgedFiles:
        return QStringLiteral("Do not delete purged files (so I can look at the result)");
    case PurgeOptionBox::OKToPurgeReadOnlyFiles:
        return QStringLiteral("OK to purge read-only files");
    case PurgeOptionBox::FolderNamesOnly:
        return QStringLiteral("Include only folder names in report");
    case PurgeOptionBox::DeleteEmptyFolders:
        return QStringLiteral("Delete any folder in which all files have been deleted");
    }
    return QString();
}

QStringList ChosenOptionCaptions(const RunRequest &request)
{
    const PurgeOptions &o = request.options;
    // The order of the tests below is the order of the list shown.
    QStringList chosen;
    if (o.blnPurgeSlack)
        chosen << PurgeOptionCaption(PurgeOptionBox::PurgeSlack);
    if (o.blnDoNotDeletePurgedFiles)
        chosen << PurgeOptionCaption(PurgeOptionBox::DoNotDeletePurgedFiles);
    if (o.blnOKToPurgeReadOnlyFiles)
        chosen << PurgeOptionCaption(PurgeOptionBox::OKToPurgeReadOnlyFiles);
    // Only the command line turns the read-back off; the window has no box for it.
    if (!o.blnVerifyLastPass)
        chosen << QStringLiteral("Do not read the last pass back to check it (--no-verify)");
    if (o.blnFolderNamesOnly)
        chosen << PurgeOptionCaption(PurgeOptionBox::FolderNamesOnly);
    if (o.blnDeleteEmptyFolders)
        chosen << PurgeOptionCaption(PurgeOptionBox::DeleteEmptyFolders);
    if (request.blnConfirmFiles)
        chosen << QStringLiteral("Confirm purge operation for each file");
    return chosen;
}
