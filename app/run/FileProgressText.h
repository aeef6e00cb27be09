// What the user reads while one large file is purged: a bar alone tells
// nothing for minutes when a file gets 18 overwrites, so the host shows the
// overwrite under way, the share done and the time left for this file.
//
// Data flow: the engine's count of bytes over all the file's overwrites,
// the request's number of overwrites and the time since the file was
// handed over -> one line ("overwrite 2 of 18, 37%, about 3m 5s left").
#pragma once

#include <QString>
#include <QtGlobal>

// elapsedMs: since the file was handed to the engine. The time left is left
// out until a second has passed and something was written, when a guess
// would be noise.
QString FileProgressText(qint64 done, qint64 total, int overwrites, qint64 elapsedMs);
