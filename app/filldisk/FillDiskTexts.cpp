/*
 * Builds the strings that a disk fill shows, from the opening question to the closing advice. The
 * functions keep no state: callers hand in the drive, sizes, error code or file list and get a
 * finished text back, with lines parted by kCrLf. Byte counts go through Grouped and durations
 * through DurationText, so their form is settled outside the sentences. Whether a message is shown
 * at all is up to the caller, except that the confirmation itself decides whether to add a time
 * estimate.
 */
#include "filldisk/FillDiskTexts.h"

#include "filldisk/FillDiskSystem.h"
#include "platform/FolderEntries.h"
#include "platform/LineBreak.h"
#include "platform/NameBytes.h"
#include "util/DurationText.h"

#include <QLocale>
#include <cerrno>
#include <cmath>

namespace {

// Uses the default QLocale, so the separators follow whatever the program has set: 1024 becomes
// "1,024" under US English. Tests that compare these texts must fix the locale first.
QString Grouped(qint64 number)
{
    return QLocale().toString(number);
}

// The folder to give "Specify folder" for the whole volume.
QString AsFolder(const QString &drive)
{
    // The slash is added only when missing, so a drive shown as "/" stays "/" and does not turn
    // into "//".
    const QString shown = ShownText(drive);
    return shown.endsWith(QLatin1Char('/')) ? shown : shown + QLatin1Char('/');
}

} // namespace

QString FillDiskTitle()
{
    return QStringLiteral("Fill disk");
}

QString FillDiskQuestion()
{
    return QStringLiteral("Do you wish to fill a disk with a dummy file") + kCrLf
        + QStringLiteral("(e.g., in preparation for purging all data on the disk)?");
}

QString DriveTypeWarning(const QString &drive)
{
    return QStringLiteral("The disk in Drive ") + ShownText(drive) + QStringLiteral(" is not ")
        + QStringLiteral("a fixed or removable disk.");
}

QString NoFreeSpaceMessage(const QString &drive)
{
    return QStringLiteral("Drive ") + ShownText(drive) + QStringLiteral(" has no ")
        + QStringLiteral("free space, so no dummy file will be written.");
}

QString TooLittleSpaceMessage(const QString &drive)
{
    return QStringLiteral("Drive ") + ShownText(drive) + QStringLiteral(" has less than 1024 ")
        + QStringLiteral("bytes free, so no dummy file will be written.");
}

QString NoDummyFolderMessage(const QString &drive, const DummyFolderChoice &choice)
{
    // covered is looked at first; when it is set, choice.error is not used for the text, even if
    // it holds a code.
    const QString why = choice.covered ? QStringLiteral("another volume is mounted over it")
                                       : SystemErrorText(choice.error);
    return QStringLiteral("Drive ") + ShownText(drive) + QStringLiteral(" cannot be written to (") + why
        + QStringLiteral("), so no dummy file will be written.");
}

// Collects the sentences in a list and joins them at the end, so optional parts can drop out
// without leaving blank lines. The question has to stay last, after the warning that the fill
// cannot be interrupted.
QString FillConfirmation(const QString &drive, qint64 freeBytes, const QStringList &notes)
{
    QStringList lines;
    lines << QStringLiteral("Drive ") + ShownText(drive) + QStringLiteral(" has ") + Grouped(freeBytes)
                 + QStringLiteral(" bytes free.");
    lines << QStringLiteral("A dummy file will now be written to fill this space.");
    // The limit itself counts: 50,000,000 bytes gives 50000000 / 1048576 = 47.7, rounded to 48
    // seconds, while 49,999,999 bytes leaves all three estimate lines out.
    if (freeBytes >= EstimateFillSpace) {
        // At the assumed 1 MB (1024 x 1024 bytes) per second.
        const qint64 seconds = std::llround(double(freeBytes) / 1024.0 / 1024.0);
        lines << QStringLiteral("Assuming a hard disk write speed of 1 MB/sec");
        lines << QStringLiteral("this will take about ") + DurationText(seconds, true) + QLatin1Char('.');
        lines << QStringLiteral("The time required will be greater for a disk in a ZIPdrive.");
    }
    // Appends each note as its own line; an empty list adds nothing.
    lines << notes;
    lines << QStringLiteral("This operation cannot be interrupted.");
    lines << QStringLiteral("Do you wish to proceed?");
    return lines.join(kCrLf);
}

QString EarlierDummyFilesMessage(const QString &drive, const QList<EarlierDummyFile> &files)
{
    // Only a count of exactly one picks the singular wording for both the first and the last line;
    // any other count, zero included, gets the plural.
    const bool one = files.size() == 1;
    QStringList lines;
    lines << (one ? QStringLiteral("Drive ") + drive + QStringLiteral(" still holds the dummy file of an earlier fill:")
                  : QStringLiteral("Drive ") + drive + QStringLiteral(" still holds the dummy files of earlier fills:"));
    for (const EarlierDummyFile &file : files)
        lines << QLatin1Char('"') + ShownText(file.path) + QStringLiteral("\" (") + Grouped(file.size)
                     + QStringLiteral(" bytes)");
    lines << (one ? QStringLiteral("Purging it frees its space. The new dummy file is written beside it.")
                  : QStringLiteral("Purging them frees their space. The new dummy file is written beside them."));
    return lines.join(kCrLf);
}

QString FillLabel(const QString &dummyPath, const QString &drive)
{
    return QStringLiteral("A dummy file named \"") + ShownText(dummyPath)
        + QStringLiteral("\" is being written to fill the disk in Drive ") + ShownText(drive);
}

QString FillClosingMessage(const QString &drive)
{
    return QStringLiteral("To purge the whole disk specify the folder as ") + AsFolder(drive) + kCrLf
        + QStringLiteral("specify all files ('*.*') and ") + QStringLiteral("set Subfolders to 'Yes' if there are any.");
}

QString FillErrorMessage(int error)
{
    QString message = QStringLiteral("Error: ") + SystemErrorText(error);
    // Not a broken disk: a file-size limit (FAT's 4 GiB, or one set for the
    // program) stopped this file, and another file takes the rest.
    if (error == EFBIG)
        message += kCrLf
            + QStringLiteral("The dummy file is as large as one file may be here; what was written stays. "
                             "Fill disk again to fill the rest with another dummy file.");
    return message;
}

QString FillProgressLine(qint64 taken, qint64 freeBytes, qint64 secondsLeft, bool flushing)
{
    // Flushing wins over everything else: freeBytes and secondsLeft are then ignored, because the
    // bytes are already handed over and only the wait for the disk remains.
    if (flushing)
        return Grouped(taken) + QStringLiteral(" bytes written; waiting for the disk to finish writing them");
    QString line = Grouped(taken) + QStringLiteral(" of ") + Grouped(freeBytes) + QStringLiteral(" bytes written");
    // A negative value means that no estimate exists and leaves the line at the byte counts; zero
    // is a real estimate and is still shown.
    if (secondsLeft >= 0)
        line += QStringLiteral(", about ") + DurationText(secondsLeft, true) + QStringLiteral(" left");
    return line;
}
