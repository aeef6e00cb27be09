// The dialog "What type of purge should be used?": three purge types, each
// with its own pass count from 1 to 9. Its controls hold that part of the
// setup for the life of the program; the rest of the program reads it only
// through GetPurgeType, GetNumberOfPasses and GetNumOverwrites, and the setup
// loader sets it through the option buttons and pass lists.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frmTypeOfPurge : public QDialog {
    Q_OBJECT

public:
    explicit frmTypeOfPurge(QWidget *parent = nullptr);

    int intMinNumPasses = 1;
    int intMaxNumPasses = 9;

    // Bounds, lists 1..9, type 1 selected with 9, 6 and 3 passes for the
    // types 0, 1 and 2, and the description texts.
    void Initialization();

    int GetPurgeType() const;
    int GetNumberOfPasses() const;
    int GetNumOverwrites() const;

    // What the setup loader does: selects the type and sets that type's
    // list to passes. Both must be in range.
    void SelectPurgeType(int purgeType);
    void SetNumberOfPasses(int purgeType, int passes);

    // The option caption of a type, as lblTypeOfPurge starts from it.
    QString OptionCaption(int purgeType) const;

    QRadioButton *optPurgeType[3] = {};
    QComboBox *cboNumberOfPasses[3] = {};
    QLabel *lblPurgeType[3] = {};
    QLabel *lblDOD = nullptr;
    QLabel *lblNumberOfTimes = nullptr;
    QPushButton *cmdAccept = nullptr;
    QPushButton *cmdCancel = nullptr;

public slots:
    void reject() override;  // Escape and the frame's close button cancel

protected:
    void showEvent(QShowEvent *event) override;

private:
    void EnablePassesList();
    void Accept();
    void Cancel();

    int intPurgeTypeOnEntry = 1;
};
