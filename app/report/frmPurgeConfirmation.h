// The last word before a purge: shows the composed question and the five
// options of the run, and tells the purge start through blnConfirm whether
// the user pressed the confirming button. Created once; its check boxes keep
// their state for as long as the program runs, and the run reads the options
// from the five flags (a PurgeOptions), which are copied from the boxes only on confirmation.
// Under the question it shows what the purge start found of the storage
// under the target (StorageNotes): a paragraph per reason, or nothing.
#pragma once

#include "run/PurgeOptions.h"

#include <QDialog>
#include <QtGlobal>

class QCheckBox;
class QLabel;
class QPushButton;

class frmPurgeConfirmation : public QDialog, public PurgeOptions {
    Q_OBJECT
public:
    explicit frmPurgeConfirmation(QWidget *parent = nullptr);

    static frmPurgeConfirmation &Instance();

    // Clears the five option check boxes (the start-up defaults).
    void ClearOptions();

    // Set by the purge start before showing: the question, and what the
    // dialog reads of the main window (blnSubdirectories, intNumFiles).
    QString strPurgeConfirmationMessage;
    QString strStorageNotes;   // paragraphs separated by an empty line; empty: nothing to tell
    bool blnSubdirectories = false;
    qint64 intNumFiles = 0;

    // The five options (PurgeOptions) are copied from the boxes on confirmation.
    bool blnConfirm = false;

    QLabel *lblMessage;
    QLabel *lblStorageNotes;
    QCheckBox *chkPurgeSlack;
    QCheckBox *chkDoNotDeletePurgedFiles;
    QCheckBox *chkOKToPurgeReadOnlyFiles;
    QCheckBox *chkFolderNamesOnly;
    QCheckBox *chkDeleteEmptyFolders;
    QPushButton *cmdDoPurge;
    QPushButton *cmdCancel;

protected:
    void showEvent(QShowEvent *event) override;
};
