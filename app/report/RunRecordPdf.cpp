/*
 * Turns a finished run's record into one HTML string and prints that string as an A4 PDF. Small
 * helpers put enum values, optional facts and stored bytes into words, and the HTML is assembled
 * from top to bottom, with text from the record escaped on its way in. The PDF step feeds the same
 * HTML to a QTextDocument that is laid out for the PDF writer, which writes into a QSaveFile.
 * Nothing appears at the target path until the final commit succeeds. The record is only read, and
 * no state is kept between calls.
 */
#include "report/RunRecordPdf.h"

#include "platform/NameBytes.h"
#include "run/RunRecordJson.h"

#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace {

QString Esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Escapes both cells itself, so callers pass plain text; text escaped beforehand would show a
// literal &amp;amp; on the page. Both go in through one arg call, so a value that contains "%1" is
// not taken for a placeholder.
QString Row(const QString &label, const QString &value)
{
    return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(Esc(label), Esc(value));
}

QString OutcomeText(RecordedOutcome outcome)
{
    // No default case, so a compiler can warn when an enumerator is added. A value outside the
    // enum falls through to "not purged", so the record does not claim an erasure for it.
    switch (outcome) {
    case RecordedOutcome::Purged: return QStringLiteral("purged");
    case RecordedOutcome::OverwrittenKept: return QStringLiteral("overwritten, kept");
    case RecordedOutcome::NotPurged: break;
    }
    return QStringLiteral("not purged");
}

QString VerificationText(RecordedVerification verification)
{
    switch (verification) {
    case RecordedVerification::Verified: return QStringLiteral("verified");
    case RecordedVerification::Differs: return QStringLiteral("differs");
    case RecordedVerification::Unreadable: return QStringLiteral("unreadable");
    case RecordedVerification::NotDone: break;
    }
    return QStringLiteral("not done");
}

QString SharingText(RecordedSharing sharing)
{
    switch (sharing) {
    case RecordedSharing::Shared: return QStringLiteral("yes");
    case RecordedSharing::NotShared: return QStringLiteral("no");
    case RecordedSharing::Unknown: break;
    }
    return QStringLiteral("unknown");
}

// The byte count is read only for a trim that was done; the other two states show the reason
// instead.
QString TrimText(const RecordedTrim &trim, const QLocale &locale)
{
    switch (trim.state) {
    case RecordedTrim::Done:
        return locale.toString(trim.bytes) + QStringLiteral(" bytes handed to the device for erasing");
    case RecordedTrim::Failed:
        return QStringLiteral("failed: ") + trim.reason;
    case RecordedTrim::NotDone:
        break;
    }
    return QStringLiteral("not done: ") + trim.reason;
}

// Joins the facts with commas, for example "ram0 (in memory), through the image file
// /srv/disk.img". The backing files come last, whatever the kind of medium, since an image file
// can lie above any of them.
QString MediumText(const MediumBeneath &medium)
{
    QStringList parts;
    const DiskFacts &disk = medium.disk;
    switch (medium.kind) {
    case MediumBeneath::Disk:
        parts << (disk.devicePath.isEmpty() ? disk.name : disk.devicePath);
        parts << QStringLiteral("model ") + (disk.model.isEmpty() ? QStringLiteral("not shown") : disk.model);
        parts << QStringLiteral("serial ") + (disk.serial.isEmpty() ? QStringLiteral("not shown") : disk.serial);
        // An optional: without a value the kind of disk is left out, rather than printed as not
        // rotational.
        if (disk.rotational)
            parts << (*disk.rotational ? QStringLiteral("rotational") : QStringLiteral("not rotational (flash)"));
        break;
    case MediumBeneath::RamDisk:
        parts << disk.name + QStringLiteral(" (in memory)");
        break;
    case MediumBeneath::NetworkDisk:
        parts << disk.name + QStringLiteral(" (network block device)");
        break;
    case MediumBeneath::Unknown:
        parts << QStringLiteral("not known");
        break;
    }
    for (const QByteArray &backing : medium.throughBackingFiles)
        parts << QStringLiteral("through the image file ") + ShownName(backing);
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString RunRecordHtml(const RunRecordData &record)
{
    QLocale locale;
    // The C locale omits group separators by default. Clearing the option gives grouped digits
    // there too, such as 7,000 for 7000.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    const RecordedMethod &m = record.method;
    qint64 notPurged = 0;
    // A file that was overwritten but kept is not counted here, so it does not appear as a failure
    // in the summary.
    for (const RecordedFile &file : record.files)
        notPurged += file.outcome == RecordedOutcome::NotPurged ? 1 : 0;

    QString html = QStringLiteral("<html><body style=\"font-size:9pt\">");
    html += QStringLiteral("<h2>Record of a purge</h2>");
    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
    html += Row(QStringLiteral("Tool"), record.tool + QLatin1Char(' ') + record.version
                                            + QStringLiteral(", engine ")
                                            + (record.engineVersion.isEmpty() ? QStringLiteral("version not known")
                                                                              : record.engineVersion));
    html += Row(QStringLiteral("Started"), RecordTime(record.start));
    // The end time is read only once the run has ended; a record still open says so instead.
    html += Row(QStringLiteral("Ended"), record.ended ? RecordTime(record.end) : QStringLiteral("not ended"));
    html += Row(QStringLiteral("Host"), record.hostName);
    // The login name is added only when it is known and differs from the user, as in "root (uid
    // 0), logged in as guest".
    html += Row(QStringLiteral("User"), QStringLiteral("%1 (uid %2)").arg(record.user).arg(record.uid)
                                            + (record.login.isEmpty() || record.login == record.user
                                                   ? QString()
                                                   : QStringLiteral(", logged in as ") + record.login));
    // The filespec follows the folder with nothing put in between, so a separator has to be part
    // of startFolder already.
    html += Row(QStringLiteral("Target"), ShownName(record.startFolder) + record.filespec
                                              + (record.subfolders ? QStringLiteral(", with subfolders")
                                                                   : QString()));
    // The stored type counts from 0 and is shown from 1: purgeType 1 reads "type 2". The counts
    // choose singular or plural, so 1 gives "1 pass" and 2 gives "2 passes".
    html += Row(QStringLiteral("Method"),
                QStringLiteral("%1 (type %2), %3 %4, %5 %6; slack area %7; verification %8; files %9")
                    .arg(m.purgeTypeWords)
                    .arg(m.purgeType + 1)
                    .arg(m.passes)
                    .arg(m.passes == 1 ? QStringLiteral("pass") : QStringLiteral("passes"))
                    .arg(m.overwrites)
                    .arg(m.overwrites == 1 ? QStringLiteral("overwrite") : QStringLiteral("overwrites"))
                    .arg(m.slack ? QStringLiteral("overwritten") : QStringLiteral("not overwritten"))
                    .arg(m.verification ? QStringLiteral("on") : QStringLiteral("off"))
                    .arg(m.deleteFiles ? QStringLiteral("deleted") : QStringLiteral("kept")));
    html += Row(QStringLiteral("Class"), QStringLiteral("Clear (overwrite of the file's logical blocks)"));
    // The files met and not purged are counted from the file list, while the files and bytes
    // purged come from the run's result. Numbers are made into grouped text first, because this
    // form of arg takes strings only.
    html += Row(QStringLiteral("Summary"),
                QStringLiteral("%1 files met, %2 purged, %3 not purged; %4 bytes purged%5")
                    .arg(locale.toString(qint64(record.files.size())), locale.toString(record.result.intNumFilesPurged),
                         locale.toString(notPurged), locale.toString(record.result.lngTotalBytes),
                         record.result.blnStopped ? QStringLiteral("; the run was stopped") : QString()));
    html += QStringLiteral("</table>");

    html += QStringLiteral("<h3>Volumes</h3>");
    if (record.volumes.isEmpty())
        html += QStringLiteral("<p>None known.</p>");
    for (const RecordedVolume &volume : record.volumes) {
        // This heading does not go through Row, so its values are escaped here.
        html += QStringLiteral("<p><b>%1</b> (%2, %3)</p><table cellspacing=\"0\" cellpadding=\"2\">")
                    .arg(Esc(ShownName(volume.mountPoint)), Esc(volume.fsType), Esc(volume.devices.source));
        const std::optional<qint64> &discard = volume.devices.discardMaxBytes;
        // Three cases: no value means the limit could not be shown, above 0 means discards are
        // accepted, and 0 means they are not.
        html += Row(QStringLiteral("Discards"), !discard ? QStringLiteral("not shown")
                                                 : *discard > 0 ? QStringLiteral("accepted")
                                                                : QStringLiteral("not accepted"));
        for (const MediumBeneath &medium : volume.devices.media)
            html += Row(QStringLiteral("Medium"), MediumText(medium));
        for (const QString &note : volume.notes)
            html += Row(QStringLiteral("Note"), note);
        html += Row(QStringLiteral("Trim"), TrimText(volume.trim, locale));
        html += QStringLiteral("</table>");
    }

    html += QStringLiteral("<h3>Files</h3>");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\" "
                           "style=\"font-size:8pt\"><tr><th>File</th><th>Bytes</th><th>Outcome</th><th>Passes</th>"
                           "<th>Verification</th><th>Shared blocks</th><th width=\"28%\">Reason</th></tr>");
    for (const RecordedFile &file : record.files) {
        // Goes in at each %8 below. It keeps sizes, outcomes and verification words on one line,
        // leaving long paths and reasons to wrap.
        const QString keep = QStringLiteral(" style=\"white-space:nowrap\"");
        // A negative size or pass count means unknown and prints "?", while 0 prints as 0. The
        // reason appears only for a file that was not purged. One arg call fills every
        // placeholder, so a file named "%2" stays as it is.
        html += QStringLiteral("<tr><td>%1</td><td align=\"right\"%8>%2</td><td%8>%3</td><td align=\"right\">%4</td>"
                               "<td%8>%5</td><td>%6</td><td>%7</td></tr>")
                    .arg(Esc(ShownName(file.path)),
                         file.size >= 0 ? locale.toString(file.size) : QStringLiteral("?"),
                         OutcomeText(file.outcome),
                         file.passesDone >= 0 ? QString::number(file.passesDone) : QStringLiteral("?"),
                         VerificationText(file.verification), SharingText(file.sharing),
                         file.outcome == RecordedOutcome::NotPurged ? Esc(file.reason) : QString(), keep);
    }
    html += QStringLiteral("</table>");
    html += QStringLiteral("<p>&nbsp;</p><p>Signature: ______________________________ &nbsp; "
                           "Date: ________________</p>");
    html += QStringLiteral("</body></html>");
    return html;
}

// error must point to a string, as each failure writes to it unchecked; on success it is left
// alone.
bool WriteRunRecordPdf(const RunRecordData &record, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    {
        // The writer and the document live in a block of their own, so both are gone before the
        // file is checked and committed.
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("Record of a purge"));
        writer.setCreator(record.tool + QLatin1Char(' ') + record.version);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // A4 is 210 by 297 mm, which leaves 180 by 267 mm for the text. Size and margins must be
        // set before the document takes its page size from them.
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        // Laid out for the writer itself, so that points are points on
        // paper and the page is the writer's page inside its margins.
        QTextDocument document;
        document.documentLayout()->setPaintDevice(&writer);
        // With a page size set, print keeps this pagination; without one it would lay out a copy
        // with a page number on each page. The document's own margin is 0 because the writer's
        // margins already apply.
        document.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
        document.setDocumentMargin(0);
        document.setHtml(RunRecordHtml(record));
        document.print(&writer);
    }
    // Write errors inside print are not returned by it, so they are looked for here. Flushing
    // brings out those still held in the buffer, such as a full disk.
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // Only here does the new file take the place of one already at path; if that fails, the
    // earlier file stays.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
