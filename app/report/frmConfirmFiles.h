// Asks, file by file, whether a purge may destroy the file named in lblFile.
// The purge walk sets blnFileConfirmed to true, puts the file's path in
// lblFile and shows the dialog modally; afterwards the file is purged only
// when blnFileConfirmed is still true. Its buttons also act on the running
// purge through the report window's controls (Report).
#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;
class ReportRunControls;

class frmConfirmFiles : public QDialog {
    Q_OBJECT
public:
    explicit frmConfirmFiles(QWidget *parent = nullptr);

    static frmConfirmFiles &Instance();

    bool blnFileConfirmed = true;
    ReportRunControls *Report = nullptr;

    QLabel *lblPurgeThisFile;
    QLabel *lblFile;
    QPushButton *cmdYes;
    QPushButton *cmdNo;
    QPushButton *cmdYesAndDontShowAgain;
    QPushButton *cmdStopPurge;

    // True when the last showing ended with one of the four buttons. A
    // dialog closed any other way (or never answered because the program is
    // quitting) has confirmed nothing.
    bool Answered() const { return answered; }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Answer(bool confirmed);

    bool answered = false;
    // Where the user last saw the question (its frame's top-left corner).
    bool placed = false;
    QPoint place;
};
