// The purge walk's lines about the storage under its files: written before
// a file's line when StorageNotes has something new to tell for the file's
// volume. Like a folder header they are written directly, so they stay in a
// report of folder names only.
#include "run/Run.h"

Run::WalkGoesOn Run::WriteStorageNotes(const HeldFolder &held, const QByteArray &name)
{
    for (const QString &line : storageNotes_.LinesBefore(held.Descriptor(), name)) {
        if (!blnReportSuppressed && !WriteReport(line + QStringLiteral("\r\n")) && PurgeReportFull())
            return WalkGoesOn::No;
        ++result_.intLineCount;
    }
    return WalkGoesOn::Yes;
}
