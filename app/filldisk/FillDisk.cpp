/*
 * Runs the conversation that fills a volume's free space with a dummy file. Command asks which
 * drive to fill and closes with a message, while FillVolume starts from a drive the caller has
 * chosen; both pass through FillChosen, which checks the volume, picks the folder and hands over
 * to WriteDummyFile. Questions about volumes go through system_, so a replaced set changes the
 * answers without touching this flow. An empty path as the result means that no dummy file was
 * created.
 */
#include "filldisk/FillDisk.h"

#include "filldisk/FillDiskTexts.h"
#include "filldisk/frmFillDisk.h"
#include "filldisk/frmSpecifyDrive.h"
#include "scrambling/ScrambledTexts.h"
#include "scrambling/Scrambling.h"
#include "ui/Seams.h"
#include "ui/WindowPlacement.h"

#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <cerrno>

namespace {

// The dialog's background: colour value 128, a dark red.
const QColor kDriveDialogColour(128, 0, 0);

// The slash is added only where it is missing: "/" gives "/dummy0" and "/mnt/usb" gives
// "/mnt/usb/dummy0". The name is only the starting point for NextFreeFileName.
QString DummyStartName(const QString &folder)
{
    return folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + QStringLiteral("dummy0");
}

// Keeps the main window's commands from being used while it lives; gives
// them back unless they have gone (the program is quitting).
class DisabledFrames {
public:
    explicit DisabledFrames(const QList<QWidget *> &frames)
    {
        for (QWidget *frame : frames) {
            // Only frames enabled at this moment are noted, so one that was already disabled stays
            // so afterwards.
            if (frame && frame->isEnabled()) {
                frame->setEnabled(false);
                frames_.append(frame);
            }
        }
    }
    ~DisabledFrames()
    {
        for (const QPointer<QWidget> &frame : frames_) {
            if (frame)
                frame->setEnabled(true);
        }
    }
    // A copy would enable the frames again when the first of the two objects ended, while the
    // other still needed them disabled.
    DisabledFrames(const DisabledFrames &) = delete;
    DisabledFrames &operator=(const DisabledFrames &) = delete;

private:
    QList<QPointer<QWidget>> frames_;
};

} // namespace

FillDisk::FillDisk(QWidget *parent, FillDiskSystem system)
    : QObject(parent), parent_(parent), system_(std::move(system))
{
    setObjectName(QStringLiteral("FillDisk"));
}

frmSpecifyDrive *FillDisk::SpecifyDrive()
{
    if (!specifyDrive_) {
        specifyDrive_ = new frmSpecifyDrive(system_, parent_);
        QPalette palette = specifyDrive_->palette();
        palette.setColor(QPalette::Window, kDriveDialogColour);
        specifyDrive_->setPalette(palette);
        specifyDrive_->setAutoFillBackground(true);
    }
    return specifyDrive_;
}

frmFillDisk *FillDisk::FillWindow()
{
    if (!fillWindow_)
        fillWindow_ = new frmFillDisk(parent_);
    return fillWindow_;
}

void FillDisk::Command(const FillDiskHost &host)
{
    const QString title = FillDiskTitle();
    if (MsgBox(FillDiskQuestion(), title, MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes)
        return;

    frmSpecifyDrive *dialog = SpecifyDrive();
    // The dialog is kept between commands, so its drives are loaded again before one is selected.
    dialog->LoadDrives();
    if (!dialog->SelectDrive(PreselectedDrive(host)))
        dialog->SelectDrive(system_.firstFixedDrive());
    Place(dialog, host);
    dialog->setFixedHeight(TwipsToPixelsY(1500));
    ShowModal(dialog);
    if (!dialog->blnAccept)
        return;

    const QString drive = dialog->SelectedDrive();
    bool endedSilently = false;
    FillChosen(drive, host, true, &endedSilently);
    // A volume without enough space or a writable folder still gets the closing message, since
    // only the two early ends in FillChosen set the flag.
    if (!endedSilently)
        MsgBox(FillClosingMessage(drive), title, MsgIcon::None);
}

QString FillDisk::FillVolume(const QString &drive, const FillDiskHost &host, bool confirm)
{
    bool endedSilently = false;
    return FillChosen(drive, host, confirm, &endedSilently);
}

// The flag is only ever set to true here, so the caller must start it at false.
QString FillDisk::FillChosen(const QString &drive, const FillDiskHost &host, bool confirm, bool *endedSilently)
{
    const QString title = FillDiskTitle();
    const int type = system_.driveTypeOf(drive);
    if (type != DriveTypeRemovable && type != DriveTypeFixed) {
        MsgBox(DriveTypeWarning(drive), title, MsgIcon::Warning);
        *endedSilently = true;
        return QString();
    }

    const qint64 freeBytes = system_.availableSpaceOf(drive);
    // Zero is tested first because it would also pass the next test and get the wrong message.
    if (freeBytes == 0) {
        MsgBox(NoFreeSpaceMessage(drive), title, MsgIcon::Information);
        return QString();
    }
    if (freeBytes < MinFillSpace) {   // failed queries (negative) included
        MsgBox(TooLittleSpaceMessage(drive), title, MsgIcon::Information);
        return QString();
    }
    // Asked before the confirmation: a volume nobody may write on is not
    // worth a question.
    const DummyFolderChoice folder = ChooseDummyFolder(drive, system_);
    if (folder.folder.isEmpty()) {
        MsgBox(NoDummyFolderMessage(drive, folder), title, MsgIcon::Warning);
        return QString();
    }
    // A fill that was killed, or whose file was never purged, left its file
    // here; the user may purge it first, or fill beside it.
    const QList<EarlierDummyFile> earlier = system_.earlierDummyFiles(folder.folder);
    // This only informs; the fill goes on whatever the user does with the message.
    if (!earlier.isEmpty())
        MsgBox(EarlierDummyFilesMessage(drive, earlier), title, MsgIcon::Information);
    if (confirm) {
        const QString question = FillConfirmation(drive, freeBytes, system_.storageNotes(drive));
        if (MsgBox(question, title, MsgIcon::None, MsgButtons::YesNoCancel, MsgAnswer::Cancel) != MsgAnswer::Yes) {
            *endedSilently = true;
            return QString();
        }
    }
    return WriteDummyFile(drive, folder.folder, freeBytes, host);
}

QString FillDisk::PreselectedDrive(const FillDiskHost &host) const
{
    if (host.strFolderRow == Unscramble(QString(strScrambledFillDiskReference)))
        return system_.firstFixedDrive();
    // The row may show the folder shortened; the folder itself says where it is.
    const QString folder = host.strDirpath.isEmpty() ? host.strFolderRow : host.strDirpath;
    // Text that is no absolute path names no volume; Command then falls back to the first fixed
    // drive.
    if (!folder.startsWith(QLatin1Char('/')))
        return QString();
    return system_.driveOfPath(folder);
}

void FillDisk::Place(QWidget *dialog, const FillDiskHost &host) const
{
    // The host's pointers are null by default; without all three there is nothing to measure from,
    // and the dialog is not moved.
    if (!host.window || !host.menuFrame || !host.commandButton)
        return;
    const QRect frame = host.window->frameGeometry();
    // With the window at (200, 100), the menu frame at (10, 40) and 150 wide, and the button at y
    // 60 inside it, the point is (360, 200) plus the two twip offsets.
    PlaceWindow(dialog, QPoint(frame.left() + host.menuFrame->x() + host.menuFrame->width() + TwipsToPixelsX(100),
                               frame.top() + host.menuFrame->y() + host.commandButton->y() + TwipsToPixelsY(330)));
}

QString FillDisk::WriteDummyFile(const QString &drive, const QString &folder, qint64 freeBytes,
                                 const FillDiskHost &host)
{
    const QString path = NextFreeFileName(DummyStartName(folder));
    if (path.isEmpty()) {
        // Every name from dummy1 up the code table is taken.
        MsgBox(FillErrorMessage(EEXIST), QStringLiteral("Error"), MsgIcon::Warning);
        return QString();
    }
    // Declared after the name check, so that error leaves the frames alone, and held until the
    // return, so they come back once the fill has ended.
    DisabledFrames disabled(host.frames);
    frmFillDisk *window = FillWindow();
    Place(window, host);
    const DummyFileOutcome outcome = window->WriteDummyFile(path, drive, freeBytes, system_);
    // Only created decides: a fill that failed after making its file still gives the path, so the
    // caller can purge what was written.
    return outcome.created ? path : QString();
}
