// Checks a run record against the schema in docs/run-record.schema.json, so
// that the format the documentation promises is the format the program
// writes. Knows the part of JSON Schema that file uses: type, const, enum,
// required, properties, additionalProperties false, items, minimum, maximum,
// pattern, anyOf and local $ref. A keyword it does not know fails the check
// rather than passing silently.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

// The schema file of the source tree.
QJsonObject RunRecordSchema();

// Where value breaks schema, one line per violation ("/files/0/size: ..."); empty when it fits.
QStringList SchemaViolations(const QJsonValue &value, const QJsonObject &schema);
