// The run's record as JSON, in the format that docs/run-record.md describes
// and docs/run-record.schema.json checks (format "quillon-run-record",
// version kRunRecordFormatVersion). A path is written as its text when its
// bytes are valid UTF-8; otherwise its text is only for reading
// (undecodable bytes shown as \xE9) and "<key>_bytes_base64" beside it holds
// the exact bytes, so that every name comes back as the file system had it.
#pragma once

#include "run/RunRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

inline constexpr int kRunRecordFormatVersion = 1;

QJsonObject RunRecordToJson(const RunRecordData &record);
QByteArray RunRecordJsonText(const RunRecordData &record);

// ISO 8601 with the offset from UTC written out: "2026-12-16T19:50:20+01:00".
QString RecordTime(const QDateTime &time);

// The bytes of the path written under key in object (see above).
QByteArray RecordPathBytes(const QJsonObject &object, const QString &key);

// Writes the JSON to path through QSaveFile: the file is either written in
// full or left as it was. False with *error (the system's words) otherwise.
bool WriteRunRecordJson(const RunRecordData &record, const QString &path, QString *error);
