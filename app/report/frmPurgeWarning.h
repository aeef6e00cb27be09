// The advice shown before a file that anti-virus software watches is
// overwritten: let the software's warnings pass, or cancel the purge. It
// also holds blnShowPurgeWarning, which switches the anti-virus query and
// this advice off for the rest of the program's run.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class ReportRunControls;

class frmPurgeWarning : public QDialog {
    Q_OBJECT
public:
    explicit frmPurgeWarning(QWidget *parent = nullptr);

    static frmPurgeWarning &Instance();

    // The advice for a file path, as lblMessage shows it.
    static QString AdviceText(const QString &filePath);

    bool blnShowPurgeWarning = true;
    bool blnStopPurge = false;
    QString strPurgeFilePath;
    ReportRunControls *Report = nullptr;

    QLabel *lblMessage;
    QCheckBox *chkDontShowAgain;
    QPushButton *cmdOK;
    QPushButton *cmdStopPurge;

protected:
    void showEvent(QShowEvent *event) override;
};
