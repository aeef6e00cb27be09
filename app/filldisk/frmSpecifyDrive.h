// "Specify disk drive": the volume to fill, chosen from the mounted volumes.
// The caller loads and preselects the list, shows the dialog modally and
// reads blnAccept and SelectedDrive() afterwards. A volume the user picks is
// tried for reading at once; one that cannot be read is reported and the
// list falls back to the first fixed drive.
#pragma once

#include "filldisk/FillDiskSystem.h"

#include <QDialog>

class QComboBox;
class QPushButton;

class frmSpecifyDrive : public QDialog {
    Q_OBJECT

public:
    frmSpecifyDrive(const FillDiskSystem &system, QWidget *parent = nullptr);

    bool blnAccept = false;

    // The list afresh from the mount table (volumes come and go).
    void LoadDrives();
    // Selects the volume with that mount point without trying it; false
    // when the list has no such volume.
    bool SelectDrive(const QString &drive);
    // The mount point of the selected volume; empty when the list is empty.
    QString SelectedDrive() const;

    QComboBox *Drive = nullptr;
    QPushButton *cmdAccept = nullptr;
    QPushButton *cmdCancel = nullptr;

public slots:
    void reject() override;   // Escape and the frame's close button cancel

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Drive_Activated(int index);

    FillDiskSystem system_;
};
