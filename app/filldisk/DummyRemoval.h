// The end of a fill offered after a purge on a copy-on-write volume: the
// dummy file is deleted, not overwritten. It holds only the fill's own
// random blocks, and on a volume that writes every change to new blocks an
// overwrite of a file as large as the free space needs as many new blocks
// again, so the engine's first pass ends with "No space left on device" and
// the volume stays full. The file is deleted only while it is still the
// fill's: a regular file of one name whose blocks carry the fill's labels.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QtGlobal>

struct DummyRemoval {
    bool removed = false;
    qint64 bytes = 0;
    int error = 0;          // errno of the failure; 0 with removed false: no dummy file
};

DummyRemoval RemoveDummyFile(const QByteArray &path);

// The report's lines for it (CR LF line ends): an empty line, the folder,
// the file's line and an empty line, as a purge writes a folder.
QString DummyRemovalReport(const QString &path, const DummyRemoval &removal, const QLocale &locale);
