// The report window's record of a purge: it collects each file's outcome as
// the run tells it, and "Save record…" writes the record as JSON and, beside
// it under the same name, as a printable PDF. Neither is ever written inside
// the purge's target (RecordPlace), and each is written in full or not at
// all. The file dialog starts in the home folder: the purged folder is not
// offered, and no dialog history keeps it.
#include "report/frmReport.h"

#include "platform/NameBytes.h"
#include "run/RecordPlace.h"
#include "run/RunRecordJson.h"
#include "report/RunRecordPdf.h"
#include "ui/Seams.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

void frmReport::FileRecorded(const RecordedFile &file)
{
    if (!record_.IsEmpty())
        record_.AddFile(file);
}

void frmReport::VolumeTrimmed(quint64 mountId, const RecordedTrim &trim)
{
    if (!record_.IsEmpty())
        record_.SetTrim(mountId, trim);
}

void frmReport::cmdSaveRecord_Click()
{
    const QString title = QStringLiteral("Save record");
    const QString suggested = QDir::homePath() + QStringLiteral("/purge-record-")
        + record_.Data().start.date().toString(Qt::ISODate) + QStringLiteral(".json");
    QString jsonPath = SaveFileDialog(this, title, QStringLiteral("Run records (*.json)"), suggested);
    if (jsonPath.isEmpty()) {
        cmdSaveRecord->setFocus();
        return;
    }
    const QFileInfo chosen(jsonPath);
    const QString pdfPath = chosen.path() + QLatin1Char('/')
        + (chosen.suffix() == QLatin1String("json") ? chosen.completeBaseName() : chosen.fileName())
        + QStringLiteral(".pdf");

    for (const QString &path : {jsonPath, pdfPath}) {
        const QString refusal = RecordPlaceRefusal(path, request_);
        if (!refusal.isEmpty()) {
            MsgBox(ShownText(refusal), title, MsgIcon::Warning);
            cmdSaveRecord->setFocus();
            return;
        }
    }
    for (const QString &path : {jsonPath, pdfPath}) {
        if (QFileInfo::exists(path)
            && MsgBox(QStringLiteral("Overwrite existing file ") + ShownText(path) + QLatin1Char('?'),
                      QStringLiteral("File exists"), MsgIcon::None, MsgButtons::YesNoCancel, MsgAnswer::Yes)
                != MsgAnswer::Yes) {
            cmdSaveRecord->setFocus();
            return;
        }
    }

    QString error;
    const QString *failed = nullptr;
    if (!WriteRunRecordJson(record_.Data(), jsonPath, &error))
        failed = &jsonPath;
    else if (!WriteRunRecordPdf(record_.Data(), pdfPath, &error))
        failed = &pdfPath;
    if (failed) {
        MsgBox(QStringLiteral("Cannot save the record in ") + ShownText(*failed) + QStringLiteral(": ") + error,
               QStringLiteral("Error"), MsgIcon::Warning);
    } else {
        ShowStatus(QStringLiteral("Record saved"));
    }
    cmdSaveRecord->setFocus();
}
