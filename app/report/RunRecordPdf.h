// The run's record as a printable PDF (Qt's QPdfWriter): the same facts as
// the JSON record, laid out for a person to read, sign and file: the run,
// its method and class, its summary, the volumes with the media beneath
// them, and a table of every file with its outcome. Names are shown as the
// report shows them (undecodable bytes as \xE9); the JSON keeps the bytes.
#pragma once

#include "run/RunRecord.h"

#include <QString>

// The page's content as HTML (for a test or a preview).
QString RunRecordHtml(const RunRecordData &record);

// Writes the PDF to path through QSaveFile: written in full or not at all.
// False with *error otherwise.
bool WriteRunRecordPdf(const RunRecordData &record, const QString &path, QString *error);
