// The main window: it owns the target part of the setup (folder, file specification,
// the Subfolders? and Confirm files? flags), shows the whole
// setup in rows beside the command column, and keeps setups in files. The
// type of purge lives in frmTypeOfPurge, which this window creates once and
// reads; runs read all of it through RunSetup.
//
// The target commands and their dialogs (frmMainTarget.cpp) belong to this
// window. The commands that other libraries carry out (list and purge runs,
// Fill disk, the report and help windows) leave it as signals, so that it
// needs none of their windows.
#pragma once

#include "run/RunSetup.h"

#include <QWidget>
#include <functional>

class CommandButton;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class frmSpecifyDirectory;
class frmSpecifyFiles;
class frmTypeOfPurge;

class frmMain : public QWidget, public RunSetup {
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Runs every step of the start-up in order and shows the window.
    void StartUp();

    // The setup's target part and the window's working values.
    QString strDirpath;
    QString strFilespec;
    bool blnSubdirectories = true;
    bool blnConfirmFiles = true;
    qint64 intNumFiles = 0;
    bool blnMultipleFiles = false;
    int intCharWidth = 123;  // twips assumed for one character of label text

    QString strVersion;
    QString strProductName;
    QString strTitle;
    QString strNotSpecified;
    QString strOverwriteNoun;

    QString strSavedDirpath;   // the restore point
    QString strSavedFilespec;

    // Several files of strDirpath as the target (a file manager's selection
    // named on the command line): exactly these files, shown in the files
    // row. strFilespec holds the first of them, so that a target that loses
    // the list (a setup saved and loaded again) takes fewer files, never
    // more. The list holds only while strDirpath and strFilespec are the
    // ones it was set with; every target command clears it.
    void SetSeveralFiles(const QList<QByteArray> &names);
    QList<QByteArray> SeveralFiles() const;
    void ClearSeveralFiles();
    QString strNextRunSetupPath;

    // Provided by the run library: set blnShowPurgeWarning and clear the five
    // purge option check boxes of frmPurgeConfirmation (part of the defaults
    // step). Unset while that library has no such window.
    std::function<void()> ResetRunOptions;
    // Whether the report window is shown; "Report window" then keeps the
    // focus where it is when the mouse moves over it.
    std::function<bool()> IsReportWindowShown;

    bool IsTargetSpecified() const;
    void ShowTarget();
    void ShowSubfolders();
    void ShowMultipleFilesHint();
    void RefreshFlagRows();
    void ShowPurgeType();

    // The left-button actions of "Subfolders?" and "Confirm files?".
    void SubfoldersAction();
    void ConfirmFilesAction();

    // True when strDirpath can be read and holds files matching filespec or
    // a subfolder; otherwise false after a message.
    bool ValidateFolder(const QString &filespec);

    // Setup persistence.
    void SetStartDefaults();
    bool LoadSetupForNextRun();
    bool LoadSetupFromFile(const QString &path);
    bool SaveSetupToFile(const QString &path);
    void SaveRestorePoint();
    void CloseSetupPanel();

    frmTypeOfPurge *TypeOfPurge() const { return m_typeOfPurge; }
    // The target dialogs, created on first use.
    frmSpecifyDirectory *SpecifyDirectory();
    frmSpecifyFiles *SpecifyFiles();

    // RunSetup
    bool Subdirectories() const override;
    bool ConfirmFiles() const override;
    int PurgeType() const override;
    int NumberOfPasses() const override;
    int NumOverwrites() const override;
    QString PurgeTypeCaption() const override;
    void SetNumFiles(qint64 count) override;

    QFrame *fraMenu = nullptr;
    CommandButton *cmdSingleFile = nullptr;
    CommandButton *cmdSpecifyDirectory = nullptr;
    CommandButton *cmdSpecifyFiles = nullptr;
    CommandButton *cmdSubdirectories = nullptr;
    CommandButton *cmdProcessFiles[3] = {};  // element 1 "Purge files", 2 "List files"
    CommandButton *cmdConfirmFiles = nullptr;
    CommandButton *cmdTypeOfPurge = nullptr;
    CommandButton *cmdFillDisk = nullptr;
    CommandButton *cmdReportScreen = nullptr;
    CommandButton *cmdSetup = nullptr;
    CommandButton *cmdHelp = nullptr;
    CommandButton *cmdQuit = nullptr;

    QLabel *lblSingleFile = nullptr;
    QLabel *lblDirectory = nullptr;
    QLabel *lblFiles = nullptr;
    QLabel *lblFiles2 = nullptr;
    QLabel *lblSubdirectories = nullptr;
    QLabel *lblSubdirectories2 = nullptr;
    QLabel *lblConfirmFiles = nullptr;
    QLabel *lblConfirmFiles2 = nullptr;
    QLabel *lblTypeOfPurge = nullptr;
    QLabel *lblSetupFilename = nullptr;
    QLabel *lblWebLink = nullptr;  // the program's name; opens its documentation

    QGroupBox *fraSetup = nullptr;
    QPushButton *cmdLoadSetup = nullptr;
    QPushButton *cmdSaveSetup = nullptr;
    QPushButton *cmdClearSetup = nullptr;
    QPushButton *cmdRestoreSetup = nullptr;
    QPushButton *cmdKeepSetup = nullptr;
    QFrame *picSaveSetup = nullptr;
    QPushButton *cmdSaveSetupForNextRun = nullptr;
    QPushButton *cmdSaveSetupAsOperationFile = nullptr;
    QPushButton *cmdDontSaveSetup = nullptr;

    QTimer *Clock = nullptr;

signals:
    // A right-button release on a command asks for the help window at that
    // command's section; "Help" asks for section 0, the top of the text.
    void helpRequested(int section);
    void listFilesRequested();
    void purgeFilesRequested();
    void fillDiskRequested();
    void reportWindowRequested();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildCommandColumn();
    void BuildRows();
    void BuildSetupPanels();
    CommandButton *AddCommand(const QString &caption, const QString &name, int helpSection,
                              void (frmMain::*action)());
    void PlaceRow(QLabel *label, QWidget *command, int leftTwips, int widthTwips);
    void ShowSetupFilename(const QString &path);
    void ShowConfirmFiles();
    void ShowSeveralFiles(const QList<QByteArray> &names);
    // The checked state and description of the two toggles, from their rows.
    void ShowFlagStates();

    void BuildWebLink();

    void cmdSingleFile_Released();
    void cmdSpecifyDirectory_Released();
    void cmdSpecifyFiles_Released();
    void StoreChosenFolder(const QString &chosen, const QString &title);
    void cmdTypeOfPurge_Released();
    void cmdSetup_Released();
    void cmdHelp_Released();
    void cmdQuit_Released();
    void cmdLoadSetup_Click();
    void cmdSaveSetup_Click();
    void cmdClearSetup_Click();
    void cmdRestoreSetup_Click();
    void cmdKeepSetup_Click();
    void cmdSaveSetupForNextRun_Click();
    void cmdSaveSetupAsOperationFile_Click();
    void cmdDontSaveSetup_Click();

    struct SeveralFilesTarget {
        QString strDirpath;
        QString strFilespec;
        QList<QByteArray> names;
    };
    SeveralFilesTarget m_severalFiles;
    SeveralFilesTarget m_savedSeveralFiles;   // with the restore point

    frmTypeOfPurge *m_typeOfPurge = nullptr;
    frmSpecifyDirectory *m_specifyDirectory = nullptr;
    frmSpecifyFiles *m_specifyFiles = nullptr;
    bool m_quitting = false;
};
