/*
 * Offers the mounted volumes in a list and keeps the user's answer for the caller. Each item
 * carries its mount point as data, and selecting, trying and reading back all go by that, not by
 * the text shown. LoadDrives has to run before SelectDrive can find anything.
 */
#include "filldisk/frmSpecifyDrive.h"

#include "platform/FolderEntries.h"
#include "ui/Seams.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// "/media/ann/USB  (vfat, /dev/sdb1)": the mount point first, since that is
// the drive's name everywhere else.
QString DriveItemText(const VolumeInfo &volume)
{
    return volume.mountPoint + QStringLiteral("  (") + volume.fileSystemType + QStringLiteral(", ")
        + volume.device + QLatin1Char(')');
}

} // namespace

frmSpecifyDrive::frmSpecifyDrive(const FillDiskSystem &system, QWidget *parent)
    : QDialog(parent), system_(system)
{
    setObjectName(QStringLiteral("frmSpecifyDrive"));
    setWindowTitle(QStringLiteral("Specify disk drive"));
    setModal(true);

    Drive = new QComboBox(this);
    Drive->setObjectName(QStringLiteral("Drive"));
    Drive->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Drive->setMinimumWidth(TwipsToPixelsX(3600));
    Drive->setAccessibleName(QStringLiteral("Disk drive"));
    cmdAccept = new QPushButton(QStringLiteral("Accept"), this);
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {cmdAccept, cmdCancel}) {
        // Push buttons in a dialog are autoDefault unless told otherwise, which would let Enter in
        // the list click one of them.
        b->setAutoDefault(false);
        b->setMinimumWidth(TwipsToPixelsX(1200));
    }

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAccept);
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Drive);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(cmdAccept, &QPushButton::clicked, this, [this] {
        blnAccept = true;
        // Hiding also ends a modal exec(); the answer travels in blnAccept, not in the dialog's
        // result code.
        hide();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        blnAccept = false;
        hide();
    });
    // activated: the user's choice only, never a selection made by the program.
    connect(Drive, &QComboBox::activated, this, &frmSpecifyDrive::Drive_Activated);
}

void frmSpecifyDrive::LoadDrives()
{
    // Without this a second load would list each volume twice.
    Drive->clear();
    for (const VolumeInfo &volume : system_.listVolumes())
        Drive->addItem(DriveItemText(volume), volume.mountPoint);
}

bool frmSpecifyDrive::SelectDrive(const QString &drive)
{
    // An empty name counts as not found without a search; findData gives -1 for a mount point that
    // is not listed.
    const int index = drive.isEmpty() ? -1 : Drive->findData(drive);
    if (index < 0)
        return false;
    Drive->setCurrentIndex(index);
    return true;
}

QString frmSpecifyDrive::SelectedDrive() const
{
    return Drive->currentData().toString();
}

void frmSpecifyDrive::reject()
{
    // blnAccept may still be true from an earlier showing, so it is cleared here as well.
    blnAccept = false;
    hide();
}

void frmSpecifyDrive::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every showing starts on Cancel; focus moves to Accept only after a picked volume has proved
    // readable.
    cmdCancel->setFocus();
}

void frmSpecifyDrive::Drive_Activated(int index)
{
    if (!isVisible() || index < 0)
        return;
    const int error = system_.readError(Drive->itemData(index).toString());
    if (error == 0) {
        cmdAccept->setFocus();
        return;
    }
    MsgBox(SystemErrorText(error), QStringLiteral("Error"), MsgIcon::Warning);
    // A selection made by the program raises no activated signal, so the fallback is not tried and
    // this handler is not entered again.
    SelectDrive(system_.firstFixedDrive());
    cmdCancel->setFocus();
}
