// The setup half of frmMain: the defaults step, loading and saving setup
// files, the restore point, and the Setup and save panels with their
// commands.
#include "frmMain.h"

#include "main/CommandButton.h"
#include "main/FittedText.h"
#include "main/MainTexts.h"
#include "main/SetupFile.h"
#include "main/frmTypeOfPurge.h"
#include "platform/NameBytes.h"
#include "ui/Seams.h"
#include "util/FileProc.h"
#include "util/PathText.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

const QString kOperationFilter = QStringLiteral("Operation files (*.qns)");
constexpr int kSetupLabelChars = 70;

// The panel must already have its layout, since the button is added to it here. The extra 16
// pixels widen the button beyond its size hint.
PanelButton *NewPanelButton(QWidget *panel, const char *caption, const char *name)
{
    auto *button = new PanelButton(QString::fromLatin1(caption), panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumWidth(button->sizeHint().width() + 16);
    panel->layout()->addWidget(button);
    return button;
}

}  // namespace

void frmMain::BuildSetupPanels()
{
    fraSetup = new QGroupBox(this);
    fraSetup->setObjectName(QStringLiteral("fraSetup"));
    // Panels without a caption: a screen reader names them by these.
    fraSetup->setAccessibleName(QStringLiteral("Setup"));
    // Constructing the layout with the panel as parent installs it there, which NewPanelButton
    // relies on.
    new QHBoxLayout(fraSetup);
    cmdLoadSetup = NewPanelButton(fraSetup, "Load setup", "cmdLoadSetup");
    cmdSaveSetup = NewPanelButton(fraSetup, "Save setup", "cmdSaveSetup");
    cmdClearSetup = NewPanelButton(fraSetup, "Clear setup", "cmdClearSetup");
    cmdRestoreSetup = NewPanelButton(fraSetup, "Restore setup", "cmdRestoreSetup");
    cmdKeepSetup = NewPanelButton(fraSetup, "Not now", "cmdKeepSetup");
    // Sized once its buttons are in. The panel is in no layout of the window, so nothing else
    // would size it; cmdSetup_Released gives it its position.
    fraSetup->adjustSize();
    fraSetup->hide();

    picSaveSetup = new QFrame(this);
    picSaveSetup->setObjectName(QStringLiteral("picSaveSetup"));
    picSaveSetup->setAccessibleName(QStringLiteral("Save setup"));
    picSaveSetup->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    picSaveSetup->setAutoFillBackground(true);
    new QHBoxLayout(picSaveSetup);
    cmdSaveSetupForNextRun = NewPanelButton(picSaveSetup, "Save setup for next run", "cmdSaveSetupForNextRun");
    cmdSaveSetupAsOperationFile =
        NewPanelButton(picSaveSetup, "Save setup as operation file", "cmdSaveSetupAsOperationFile");
    cmdDontSaveSetup = NewPanelButton(picSaveSetup, "Not now", "cmdDontSaveSetup");
    picSaveSetup->adjustSize();
    picSaveSetup->hide();

    connect(cmdLoadSetup, &QPushButton::clicked, this, &frmMain::cmdLoadSetup_Click);
    connect(cmdSaveSetup, &QPushButton::clicked, this, &frmMain::cmdSaveSetup_Click);
    connect(cmdClearSetup, &QPushButton::clicked, this, &frmMain::cmdClearSetup_Click);
    connect(cmdRestoreSetup, &QPushButton::clicked, this, &frmMain::cmdRestoreSetup_Click);
    connect(cmdKeepSetup, &QPushButton::clicked, this, &frmMain::cmdKeepSetup_Click);
    connect(cmdSaveSetupForNextRun, &QPushButton::clicked, this, &frmMain::cmdSaveSetupForNextRun_Click);
    connect(cmdSaveSetupAsOperationFile, &QPushButton::clicked, this, &frmMain::cmdSaveSetupAsOperationFile_Click);
    connect(cmdDontSaveSetup, &QPushButton::clicked, this, &frmMain::cmdDontSaveSetup_Click);
}

// Must run before LoadSetupForNextRun, which reads the path set here, and before a setup is
// loaded, as it resets the purge type.
void frmMain::SetStartDefaults()
{
    strNextRunSetupPath = NextRunSetupPath();
    m_typeOfPurge->Initialization();
    ShowPurgeType();
    if (ResetRunOptions)
        ResetRunOptions();
}

bool frmMain::LoadSetupForNextRun()
{
    // Without a path the current setup stays as it is, whereas a failed LoadSetupFromFile replaces
    // it.
    if (strNextRunSetupPath.isEmpty())
        return false;
    return LoadSetupFromFile(strNextRunSetupPath);
}

// Replaces the target, flags and purge type even when it returns false, so a caller has to redraw
// the rows in both cases.
bool frmMain::LoadSetupFromFile(const QString &path)
{
    // The load hands back either the file's values or, when they cannot be
    // read or applied, the fallback values; both are applied alike.
    const SetupLoad load = ReadSetupFile(path);
    const SetupValues &v = load.values;
    // The codes are read the opposite way from how SaveSetupToFile writes them, and
    // RefreshFlagRows makes up for it. A flag saved as true is written as 1, loads as false and is
    // flipped back to true by the refresh. Changing one of the three places alone would turn saved
    // answers around.
    blnSubdirectories = v.intSubfoldersCode == 0;
    blnConfirmFiles = v.intConfirmFilesCode == 0;
    strDirpath = v.strDirpath;
    strFilespec = v.strFilespec;
    // A setup file carries one file specification and no list, so a list from the earlier target
    // must not survive.
    ClearSeveralFiles();
    const int type = int(v.intPurgeType);
    m_typeOfPurge->SelectPurgeType(type);
    m_typeOfPurge->SetNumberOfPasses(type, int(v.intNumPasses));
    ShowPurgeType();
    return load.blnDone;
}

bool frmMain::SaveSetupToFile(const QString &path)
{
    SetupValues v;
    v.strVersion = strVersion;
    // True is written as 1, the reverse of the test in LoadSetupFromFile; see there before
    // changing it.
    v.intSubfoldersCode = blnSubdirectories ? 1 : 0;
    v.intConfirmFilesCode = blnConfirmFiles ? 1 : 0;
    v.strDirpath = strDirpath;
    v.strFilespec = strFilespec;
    v.intPurgeType = m_typeOfPurge->GetPurgeType();
    v.intNumPasses = m_typeOfPurge->GetNumberOfPasses();
    return WriteSetupFile(path, v);
}

// Covers the target alone: folder, file specification and list. The flags and the purge type are
// not part of it, so "Restore setup" leaves them as they are.
void frmMain::SaveRestorePoint()
{
    strSavedDirpath = strDirpath;
    strSavedFilespec = strFilespec;
    m_savedSeveralFiles = m_severalFiles;
}

// Ends what cmdSetup_Released began. The menu is enabled before the focus is set, because a
// disabled button cannot take it.
void frmMain::CloseSetupPanel()
{
    fraSetup->hide();
    lblSetupFilename->show();
    fraMenu->setEnabled(true);
    cmdSetup->setFocus();
}

void frmMain::ShowSetupFilename(const QString &path)
{
    const QString shown = ShownText(path);
    SetFittedText(lblSetupFilename, shown.size() > kSetupLabelChars ? ShortenPath(shown, kSetupLabelChars) : shown);
}

// Shows the flag as it stands, where ConfirmFilesAction would flip it first.
void frmMain::ShowConfirmFiles()
{
    lblConfirmFiles->setText(QString::fromLatin1(blnConfirmFiles ? kYes : kNo));
    lblConfirmFiles2->setText(QString::fromLatin1(blnConfirmFiles ? kConfirmYes : kConfirmNo));
    ShowFlagStates();
}

// The menu stays disabled while a setup panel is open, so no command can change the setup or start
// a run meanwhile. Whatever closes the panels has to enable it again.
void frmMain::cmdSetup_Released()
{
    lblSetupFilename->hide();
    fraMenu->setEnabled(false);
    fraSetup->move(cmdSetup->width() + fraMenu->x() + TwipsToPixelsX(100), cmdSetup->y() - TwipsToPixelsY(540));
    fraSetup->show();
    fraSetup->raise();
    fraSetup->setEnabled(true);
    cmdSaveSetup->setFocus();
}

void frmMain::cmdKeepSetup_Click()
{
    CloseSetupPanel();
}

// Swaps the Setup panel for the save panel. The menu remains disabled until one of the save
// panel's buttons has done its work.
void frmMain::cmdSaveSetup_Click()
{
    fraSetup->hide();
    picSaveSetup->move(cmdSetup->width() + fraMenu->x() + TwipsToPixelsX(100),
                       cmdSetup->y() - TwipsToPixelsY(210));
    picSaveSetup->show();
    picSaveSetup->raise();
    cmdSaveSetupForNextRun->setFocus();
}

void frmMain::cmdLoadSetup_Click()
{
    fraSetup->hide();
    const QString name =
        OpenFileDialog(this, QStringLiteral("Specify operation file to be loaded"), kOperationFilter);
    // An empty name means the dialog was cancelled; the setup is then left untouched.
    if (!name.isEmpty()) {
        // Tested before loading, because a failed load would replace the current setup with
        // fallback values.
        if (!FileExistsAt(name)) {
            MsgBox(QStringLiteral("File ") + name + QStringLiteral(" not found!"),
                   QStringLiteral("Error when attempting to load setup."), MsgIcon::Warning);
        } else if (LoadSetupFromFile(name)) {
            // The refresh flips the loaded flags into place and may clear a target that cannot be
            // read, so the rows and the restore point come after it. The file name comes last
            // because the refresh clears that label.
            RefreshFlagRows();
            ShowTarget();
            SaveRestorePoint();
            ShowSetupFilename(name);
        } else {
            // The setup now holds the fallback values; show them rather than
            // leave the rows naming a target that is gone.
            ShowTarget();
            ShowSubfolders();
            ShowConfirmFiles();
            lblSetupFilename->clear();
            MsgBox(QStringLiteral("Error when attempting to load setup from file ") + ShownText(name)
                       + QLatin1Char('!'),
                   QStringLiteral("Error"), MsgIcon::Warning);
        }
    }
    lblSetupFilename->show();
    fraMenu->setEnabled(true);
    cmdSetup->setFocus();
}

void frmMain::cmdClearSetup_Click()
{
    // Saved before the target is cleared, so that "Restore setup" can bring it back.
    SaveRestorePoint();
    strDirpath.clear();
    strFilespec.clear();
    ClearSeveralFiles();
    ShowTarget();
    ShowSubfolders();
    lblSetupFilename->clear();
    CloseSetupPanel();
}

// Puts back the saved target and leaves the restore point itself unchanged. The list returns
// together with the folder and specification it was stored with, so SeveralFiles accepts it again.
void frmMain::cmdRestoreSetup_Click()
{
    strDirpath = strSavedDirpath;
    strFilespec = strSavedFilespec;
    m_severalFiles = m_savedSeveralFiles;
    ShowTarget();
    ShowSubfolders();
    CloseSetupPanel();
}

void frmMain::cmdSaveSetupForNextRun_Click()
{
    const QString path = strNextRunSetupPath;
    // The steps run in order and stop at the first failure: a path must be known, its folder is
    // created if needed, and then the file is written. Any failure ends in the same message.
    const bool saved = !path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath()) && SaveSetupToFile(path);
    if (!saved)
        MsgBox(QStringLiteral("Cannot save setup!"), QStringLiteral("Error"), MsgIcon::Warning);
    picSaveSetup->hide();
    lblSetupFilename->show();
    fraMenu->setEnabled(true);
    fraSetup->setEnabled(true);
    cmdSetup->setFocus();
}

void frmMain::cmdSaveSetupAsOperationFile_Click()
{
    picSaveSetup->hide();
    const QString name =
        SaveFileDialog(this, QStringLiteral("Specify operation file to be saved"), kOperationFilter);
    if (!name.isEmpty()) {
        bool save = true;
        // Only Yes overwrites; No and Cancel both leave the file and the name shown in the Setup
        // row as they were.
        if (FileExistsAt(name))
            save = MsgBox(QStringLiteral("Overwrite existing file ") + ShownText(name) + QLatin1Char('?'),
                          QStringLiteral("File exists"), MsgIcon::None, MsgButtons::YesNoCancel, MsgAnswer::Yes)
                == MsgAnswer::Yes;
        if (save) {
            if (SaveSetupToFile(name)) {
                ShowSetupFilename(name);
            } else {
                MsgBox(QStringLiteral("Cannot save setup in operation file ") + ShownText(name) + QLatin1Char('!'),
                       QStringLiteral("Error"), MsgIcon::Warning);
                // No file holds this setup now, so the row must not go on naming one.
                lblSetupFilename->clear();
            }
        }
    }
    lblSetupFilename->show();
    fraMenu->setEnabled(true);
    fraSetup->setEnabled(true);
    cmdSetup->setFocus();
}

void frmMain::cmdDontSaveSetup_Click()
{
    // CloseSetupPanel hides only fraSetup, so this panel is hidden here first.
    picSaveSetup->hide();
    CloseSetupPanel();
}
