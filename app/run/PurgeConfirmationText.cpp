/*
 * Builds the wording of the purge question from folder names, file specifications and counts,
 * without looking at the disk. Both composers get the words for a target from one shared phrase:
 * the single question puts it straight into its sentence, while the question for several targets
 * makes each phrase a line of a list under a summary count. Lines end in CR LF throughout.
 */
#include "run/PurgeConfirmationText.h"

namespace {

// A count as the question shows it, with the blank where a minus sign would go.
QString SignedCount(qint64 n)
{
    // The phrases below handle negative counts before they come here, so the blank is what
    // separates the number from the word before it: "all" and 5 give "all 5".
    return (n < 0 ? QString() : QStringLiteral(" ")) + QString::number(n);
}

} // namespace

bool IsMultipleFiles(const QString &filespec)
{
    // Decides between "the file" and "the files" by the pattern alone, even if just one file
    // matches it.
    return filespec.contains(u'*') || filespec.contains(u'?');
}

namespace {

// What one target of the question takes, without the question's end.
QString TargetPhrase(const QString &folder, const QString &filespec, bool subdirectories, bool multipleFiles,
                     qint64 numFiles)
{
    const QString lineBreak = QStringLiteral("\r\n");
    // Only this exact text counts as all files; a lone "*" takes the other branch and is shown
    // after the folder.
    const bool allFiles = filespec == QLatin1String("*.*");
    QString q;
    if (allFiles) {
        if (numFiles == 1)
            q += QStringLiteral("the single file in ");
        else if (numFiles == 2)
            q += QStringLiteral("both files in ");
        else if (numFiles < 0)
            q += QStringLiteral("all files in ");   // the folder could not be counted
        else
            q += QStringLiteral("all") + SignedCount(numFiles) + QStringLiteral(" files in ");
        q += folder;
    } else {
        // A pattern with a count of 1, 0 or -1 reads "the files" without a number; 5 reads "the 5
        // files".
        if (!multipleFiles)
            q += QStringLiteral("the file");
        else if (numFiles <= 1)
            q += QStringLiteral("the files");
        else
            q += QStringLiteral("the") + SignedCount(numFiles) + QStringLiteral(" files");
        q += QStringLiteral(" ") + folder + filespec;
    }

    // This adds a second line to the phrase, which the list of several targets has to fold back
    // into one.
    if (subdirectories) {
        q += lineBreak + QStringLiteral("and all files ");
        if (!allFiles)
            q += QStringLiteral("of the form \"") + filespec + QStringLiteral("\" ");
        q += QStringLiteral("in all subfolders");
    }
    return q;
}

QString Counted(qint64 n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

} // namespace

QString ComposePurgeConfirmation(const QString &folder, const QString &filespec,
                                 bool subdirectories, bool multipleFiles, qint64 numFiles)
{
    const QString lineBreak = QStringLiteral("\r\n");
    return QStringLiteral("Are you sure that you want to purge") + lineBreak
        + TargetPhrase(folder, filespec, subdirectories, multipleFiles, numFiles)
        + (subdirectories ? QStringLiteral("?") : QStringLiteral(" ?")) + lineBreak
        + QStringLiteral("(This will permanently destroy all data in ")
        + (multipleFiles || subdirectories ? QStringLiteral("these files.)") : QStringLiteral("this file.)"));
}

QString ComposeSeveralTargetsConfirmation(const QList<ConfirmedTarget> &targets, bool subdirectories,
                                          qsizetype maxLines)
{
    const QString lineBreak = QStringLiteral("\r\n");
    qint64 files = 0;
    qint64 folders = 0;
    QStringList lines;
    for (const ConfirmedTarget &target : targets) {
        // Names win over the file specification. A target without names counts as one folder,
        // however many files it holds.
        if (target.names.isEmpty()) {
            ++folders;
            lines << TargetPhrase(target.folder, target.filespec, subdirectories, IsMultipleFiles(target.filespec),
                                  target.numFiles);
            continue;
        }
        for (const QString &name : target.names) {
            ++files;
            lines << TargetPhrase(target.folder, name, subdirectories, false, 1);
        }
    }
    QString what;
    if (files > 0)
        what = Counted(files, "file", "files");
    if (folders > 0)
        what += (what.isEmpty() ? QString() : QStringLiteral(" and ")) + Counted(folders, "folder", "folders");

    // A sole target is named without a number; otherwise the counts are joined, as in "these 2
    // files and 1 folder".
    if (files + folders == 1)
        what = files == 1 ? QStringLiteral("this file") : QStringLiteral("this folder");
    else
        what = QStringLiteral("these ") + what;
    QString q = QStringLiteral("Are you sure that you want to purge") + lineBreak + what + QLatin1Char('?') + lineBreak;
    // A negative maxLines shows every line. With 12 lines and a limit of 10, ten are shown and
    // "and 2 more" follows.
    const qsizetype shown = maxLines >= 0 && lines.size() > maxLines ? maxLines : lines.size();
    // Replacing the break inside a phrase keeps each target on one line, so the limit counts
    // targets truly.
    for (qsizetype i = 0; i < shown; ++i)
        q += QStringLiteral("  ") + QString(lines[i]).replace(lineBreak, QStringLiteral(" ")) + lineBreak;
    if (shown < lines.size())
        q += QStringLiteral("  and %1 more").arg(lines.size() - shown) + lineBreak;
    // A folder or a walk into subfolders can take more than one file, so the singular needs
    // exactly one named file and neither of those.
    const bool oneFile = files == 1 && folders == 0 && !subdirectories;
    return q + QStringLiteral("(This will permanently destroy all data in ")
        + (oneFile ? QStringLiteral("this file.)") : QStringLiteral("these files.)"));
}
