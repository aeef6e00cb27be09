/*
 * Fills a volume's free space with one dummy file, then removes that file and reports the result
 * on the terminal. The drive type, free space, folder and file name are checked in turn, and a
 * check that ends the run prints its own message. Writing happens on a worker thread, which shares
 * a progress object and a done flag with the calling thread.
 */
#include "cli/FillAfterPurge.h"

#include "cli/TerminalHost.h"
#include "filldisk/DummyFile.h"
#include "filldisk/DummyRemoval.h"
#include "filldisk/FillDiskTexts.h"
#include "platform/DriveType.h"
#include "util/FileProc.h"

#include <QFile>
#include <QLocale>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

QString DummyStartName(const QString &folder)
{
    // Adds a slash only where it is lacking, so "/mnt" and "/mnt/" both give "/mnt/dummy0".
    return folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + QStringLiteral("dummy0");
}

// Writes the dummy file on a thread of its own while this one shows its
// progress as Fill disk's window words it.
DummyFileOutcome WriteWithProgress(const QString &path, qint64 freeBytes, TerminalHost &host,
                                   const FillDiskSystem &system)
{
    DummyFileProgress progress;
    DummyFileOutcome outcome;
    std::atomic<bool> done{false};
    {
        // The inner scope makes the jthread join before outcome is read and before the locals it
        // captures by reference go away.
        std::jthread worker([&] {
            outcome = system.writeDummyBlocks(path, &progress);
            done.store(true, std::memory_order_release);
        });
        // Polls every 200 ms, so the return can lag the end of the write by about that long.
        while (!done.load(std::memory_order_acquire)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const qint64 written = progress.bytesWritten.load(std::memory_order_relaxed);
            host.ShowFileProgress(path, written, freeBytes,
                                  FillProgressLine(written, freeBytes, -1,
                                                   progress.flushing.load(std::memory_order_relaxed)));
        }
    }
    host.FileFinished();
    return outcome;
}

} // namespace

bool FillFreeSpaceAfterPurge(const QString &volume, TerminalHost &host, const FillDiskSystem &system)
{
    const int type = system.driveTypeOf(volume);
    if (type != DriveTypeRemovable && type != DriveTypeFixed) {
        host.Message(DriveTypeWarning(volume));
        return false;
    }
    const qint64 freeBytes = system.availableSpaceOf(volume);
    if (freeBytes == 0) {
        host.Message(NoFreeSpaceMessage(volume));
        return true;
    }
    if (freeBytes < MinFillSpace) {   // failed queries (negative) included
        host.Message(TooLittleSpaceMessage(volume));
        // Too little space counts as success, but a negative size means the query failed.
        return freeBytes >= 0;
    }
    const DummyFolderChoice folder = ChooseDummyFolder(volume, system);
    if (folder.folder.isEmpty()) {
        host.Message(NoDummyFolderMessage(volume, folder));
        return false;
    }
    const QString path = NextFreeFileName(DummyStartName(folder.folder));
    if (path.isEmpty()) {
        host.Message(FillErrorMessage(EEXIST));
        return false;
    }

    host.Message(FillLabel(path, volume) + QLatin1Char('.'));
    const DummyFileOutcome outcome = WriteWithProgress(path, freeBytes, host, system);
    if (outcome.error != 0)
        host.Message(FillErrorMessage(outcome.error));
    // Without a created file there is nothing to remove; an error after creation still goes on to
    // the removal.
    if (!outcome.created)
        return false;

    // Whatever was written goes: a fill cut short still holds free space.
    QLocale locale;
    // Clearing this option keeps digit grouping even in locales that omit it, such as the C
    // locale.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    const DummyRemoval removal = RemoveDummyFile(QFile::encodeName(path));
    host.AppendClosing(DummyRemovalReport(path, removal, locale));
    return outcome.error == 0 && removal.removed;
}
