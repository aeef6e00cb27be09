#include "run/PurgeConfirmationText.h"

namespace {

// A count as the question shows it, with the blank where a minus sign would go.
QString SignedCount(qint64 n)
{
    return (n < 0 ? QString() : QStringLiteral(" ")) + QString::number(n);
}

} // namespace

bool IsMultipleFiles(const QString &filespec)
{
    return filespec.contains(u'*') || filespec.contains(u'?');
}

QString ComposePurgeConfirmation(const QString &folder, const QString &filespec,
                                 bool subdirectories, bool multipleFiles, qint64 numFiles)
{
    const QString lineBreak = QStringLiteral("\r\n");
    const bool allFiles = filespec == QLatin1String("*.*");
    QString q = QStringLiteral("Are you sure that you want to purge") + lineBreak;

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
        if (!multipleFiles)
            q += QStringLiteral("the file");
        else if (numFiles <= 1)
            q += QStringLiteral("the files");
        else
            q += QStringLiteral("the") + SignedCount(numFiles) + QStringLiteral(" files");
        q += QStringLiteral(" ") + folder + filespec;
    }

    if (subdirectories) {
        q += lineBreak + QStringLiteral("and all files ");
        if (!allFiles)
            q += QStringLiteral("of the form \"") + filespec + QStringLiteral("\" ");
        q += QStringLiteral("in all subfolders?");
    } else {
        q += QStringLiteral(" ?");
    }

    q += lineBreak + QStringLiteral("(This will permanently destroy all data in ")
        + (multipleFiles || subdirectories ? QStringLiteral("these files.)")
                                           : QStringLiteral("this file.)"));
    return q;
}
