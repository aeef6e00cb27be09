/*
 * Composes the closing text of a listing or a purge from plain counters, keeping no state between
 * calls. ListingSummary and PurgeSummary join captioned lines, with KilobytesText formatting their
 * byte totals. ListingSummary ends with EstimateLine, which puts the result of EstimateSeconds
 * into words or gives nothing.
 */
#include "run/RunSummary.h"

#include "platform/LineBreak.h"
#include "util/StrProc.h"

#include <cmath>

namespace {

QString CountLine(const char *caption, qint64 count)
{
    // QString::number writes no group separators, so 40000 files read "40000" in every locale,
    // unlike the KB totals.
    return QLatin1String(caption) + QLatin1Char(' ') + QString::number(count) + kCrLf;
}

bool OnFloppy(const QString &folderLabel)
{
    // Only the first character counts, and only in upper case: "A:\data\" matches, "a:\" and
    // "/data/" do not.
    return folderLabel.startsWith(QLatin1Char('A')) || folderLabel.startsWith(QLatin1Char('B'));
}

} // namespace

QString KilobytesText(qint64 totalBytes, int decimalsBelowThousand, const QLocale &locale)
{
    const float kilobytes = static_cast<float>(totalBytes) / 1024.0f;
    QLocale grouped = locale;
    // Clears the flag on a copy; with QLocale::c(), which omits separators, "2,000" would
    // otherwise come out as "2000".
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // The exact byte count decides, not the rounded figure: with 2 decimals, 1023999 bytes give
    // "1,000.00" and 1024000 give "1,000".
    const int decimals = totalBytes >= 1024000 ? 0 : decimalsBelowThousand;
    return grouped.toString(static_cast<double>(kilobytes), 'f', decimals);
}

QString ListingSummary(const ListingTotals &totals, const QString &purgeTypeCaption,
                       int numOverwrites, const QString &folderLabel, const QLocale &locale)
{
    QString text;
    if (totals.fileCount != 1)
        text += CountLine("Number of files:", totals.fileCount);
    text += QStringLiteral("Total KB: ") + KilobytesText(totals.totalBytes, 3, locale) + kCrLf + kCrLf;
    if (totals.stopped)
        text += QStringLiteral("File listing was stopped.") + kCrLf + kCrLf;
    text += QStringLiteral("Purge type: ") + purgeTypeCaption + kCrLf;
    text += EstimateLine(totals.totalBytes, numOverwrites, folderLabel, totals.stopped);
    return text;
}

qint64 EstimateSeconds(qint64 totalBytes, int numOverwrites, const QString &folderLabel)
{
    const float megabytes = static_cast<float>(totalBytes) / 1024.0f / 1024.0f;
    const float perMegabyte = OnFloppy(folderLabel) ? 60.0f : 1.0f;
    // 3 MB with 2 overwrites take 6 seconds, on a floppy 360.
    const float seconds = megabytes * perMegabyte * static_cast<float>(numOverwrites);
    // The default rounding mode takes halves to the even neighbour.
    return static_cast<qint64>(std::nearbyint(static_cast<double>(seconds)));
}

QString EstimateLine(qint64 totalBytes, int numOverwrites, const QString &folderLabel, bool stopped)
{
    const qint64 seconds = EstimateSeconds(totalBytes, numOverwrites, folderLabel);
    // Tests the rounded value: 3.5 s has become 4 and gets a line, 3.4 s has become 3 and gets
    // none.
    if (seconds < 4)
        return QString();
    QString text = OnFloppy(folderLabel)
        ? QStringLiteral("Purge time (assuming 1 minute/overwrite/MB):")
        : QStringLiteral("Purge time (assuming 1 second/overwrite/MB):");
    text += stopped ? kCrLf + QStringLiteral("more than ") : QStringLiteral(" ");
    text += DurationText(seconds, true) + kCrLf;
    return text;
}

QString PurgeSummary(const PurgeTotals &totals, const QLocale &locale)
{
    QString text;
    if (totals.fileCount != 1)
        text += CountLine("Number of files:", totals.fileCount);
    // A lone file that was purged needs no counts, but a lone file left alone still gets "Number
    // of files purged: 0".
    if (!(totals.fileCount == 1 && totals.numFilesPurged == 1)) {
        text += CountLine("Number of files purged:", totals.numFilesPurged);
        if (totals.numFilesPurged > 1) {
            text += QStringLiteral("Total KB purged: ") + KilobytesText(totals.totalBytes, 2, locale) + kCrLf;
            if (totals.doNotDeletePurgedFiles)
                text += QStringLiteral("Purged files not deleted.") + kCrLf;
        }
    }
    if (totals.numFoldersRemoved > 0)
        text += CountLine("Number of folders removed:", totals.numFoldersRemoved);
    if (totals.stopped)
        text += QStringLiteral("Purge operation was stopped.") + kCrLf + kCrLf;
    return text;
}

QString FoldersLeftOutText(qint64 count, const QLocale &locale)
{
    if (count == 1)
        return QStringLiteral("1 folder on another mount or a system file system was not entered.");
    // The count is written through the locale here, unlike in CountLine.
    return locale.toString(count) + QStringLiteral(" folders on other mounts or system file systems were not entered.");
}
