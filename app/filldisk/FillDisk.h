// The Fill disk command: a short conversation of message boxes around the
// drive dialog and the fill window, ending with a dummy file that fills the
// chosen volume's free space (it is never purged or deleted here). The main
// window hands in what the command needs of it through FillDiskHost, so
// this library never includes the main window.
#pragma once

#include "filldisk/FillDiskSystem.h"

#include <QList>
#include <QObject>
#include <QString>

class QWidget;
class frmFillDisk;
class frmSpecifyDrive;

struct FillDiskHost {
    QString strFolderRow;    // the text the folder row shows
    QString strDirpath;      // the folder behind it; empty when none is set
    QWidget *window = nullptr;          // the main window: the dialogs are placed from it
    QWidget *menuFrame = nullptr;       // its command frame
    QWidget *commandButton = nullptr;   // "Fill disk" within the frame
    QList<QWidget *> frames;            // disabled while the dummy file is written
};

class FillDisk : public QObject {
    Q_OBJECT

public:
    // The windows are children of parent, made at the first command and then
    // only shown and hidden.
    explicit FillDisk(QWidget *parent, FillDiskSystem system = RealFillDiskSystem());

    void Command(const FillDiskHost &host);

    // The steps of the command for a volume already chosen (drive, a mount
    // point): the drive type, the free space, the folder, earlier dummy
    // files, and, when confirm, the fill's own confirmation; then the fill.
    // Gives the path of the dummy file written (empty when none was), kept
    // for the caller to purge. A purge on a copy-on-write volume offers
    // this, its offer being the question.
    QString FillVolume(const QString &drive, const FillDiskHost &host, bool confirm = false);

    frmSpecifyDrive *SpecifyDrive();
    frmFillDisk *FillWindow();

private:
    QString PreselectedDrive(const FillDiskHost &host) const;
    void Place(QWidget *dialog, const FillDiskHost &host) const;
    // endedSilently: the volume is no fixed or removable disk, or the
    // confirmation was not answered yes (then the command shows no closing
    // message).
    QString FillChosen(const QString &drive, const FillDiskHost &host, bool confirm, bool *endedSilently);
    QString WriteDummyFile(const QString &drive, const QString &folder, qint64 freeBytes, const FillDiskHost &host);

    QWidget *parent_;
    FillDiskSystem system_;
    frmSpecifyDrive *specifyDrive_ = nullptr;
    frmFillDisk *fillWindow_ = nullptr;
};
