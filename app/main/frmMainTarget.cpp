// The target half of frmMain: "Single file", "Specify folder" and
// "Specify files" with their dialogs, and ValidateFolder. They set
// strDirpath and strFilespec as Linux needs them: names keep their case, the
// folder is the real one (the folder a run will walk, told to the user when
// a link led there), and a picked name that a file specification would read
// as a pattern is refused, so that picking one file never selects another.
#include "frmMain.h"

#include "main/MainTexts.h"
#include "main/TargetChoice.h"
#include "main/frmSpecifyDirectory.h"
#include "main/frmSpecifyFiles.h"
#include "platform/FolderEntries.h"
#include "platform/HeldFolder.h"
#include "platform/NameBytes.h"
#include "run/FolderReading.h"
#include "report/RunStart.h"
#include "ui/Seams.h"
#include "ui/WindowPlacement.h"
#include "util/FileProc.h"
#include "util/PathText.h"

#include <QDir>
#include <QFrame>
#include <QLabel>

namespace {

const QString kAllFiles = QStringLiteral("*.*");

int X(int twips) { return TwipsToPixelsX(twips); }
int Y(int twips) { return TwipsToPixelsY(twips); }

}  // namespace

frmSpecifyDirectory *frmMain::SpecifyDirectory()
{
    if (!m_specifyDirectory) {
        m_specifyDirectory = new frmSpecifyDirectory(this);
        m_specifyDirectory->setWindowFlag(Qt::Dialog);
    }
    return m_specifyDirectory;
}

frmSpecifyFiles *frmMain::SpecifyFiles()
{
    if (!m_specifyFiles) {
        m_specifyFiles = new frmSpecifyFiles(this);
        m_specifyFiles->setWindowFlag(Qt::Dialog);
    }
    return m_specifyFiles;
}

void frmMain::cmdSingleFile_Released()
{
    const QString start = strDirpath.isEmpty() ? QDir::homePath() : strDirpath;
    const QString name =
        OpenFileDialog(this, QStringLiteral("Specify file to be purged."), QString(), start);
    if (name.isEmpty())
        return;
    const QString fileName = FileNameOfPath(name);
    if (HoldsWildcard(fileName)) {
        MsgBox(WildcardNameMessage(fileName), QStringLiteral("Single file"), MsgIcon::Warning);
        return;
    }
    int error = 0;
    const QString folder = FolderOfPath(name);
    const QString real = RealFolder(folder, &error);
    if (real.isEmpty()) {
        MsgBox(SystemErrorText(error), QStringLiteral("Error"), MsgIcon::Warning);
        return;
    }
    const QString other =
        OtherFileSelectedBy(fileName, ReadFolder(HeldFolder::Open(NameBytes(real), FolderLink::Follow)).files);
    if (!other.isEmpty()) {
        MsgBox(OtherFileMessage(ShownText(fileName), ShownText(other)), QStringLiteral("Single file"),
               MsgIcon::Warning);
        return;
    }
    if (!SameFolderText(real, folder))
        MsgBox(LinkedFolderMessage(ShownText(folder), ShownText(real)), QStringLiteral("Single file"),
               MsgIcon::Information);
    strDirpath = real;
    strFilespec = fileName;
    ClearSeveralFiles();
    blnSubdirectories = false;
    ShowSubfolders();
    ShowTarget();
}

void frmMain::cmdSpecifyDirectory_Released()
{
    frmSpecifyDirectory *dialog = SpecifyDirectory();
    const QString start = strDirpath.isEmpty() ? QDir::homePath() : strDirpath;
    if (const int error = dialog->SetStartPlace(DriveOfPath(start), start)) {
        MsgBox(SystemErrorText(error), QStringLiteral("Error"), MsgIcon::Warning);
        strDirpath.clear();
        ShowTarget();
        return;
    }
    dialog->setWindowTitle(QStringLiteral("Specify folder"));
    dialog->resize(dialog->size().expandedTo(dialog->minimumSizeHint()));
    // The dialog's frame is not known before it is first shown; it is taken
    // to be as wide as this window's.
    const QRect frame = frameGeometry();
    const int dialogFrameWidth = dialog->width() + frame.width() - width();
    PlaceWindow(dialog, QPoint(frame.left() + frame.width() - X(130) - dialogFrameWidth, frame.top() + fraMenu->y() + Y(330)));
    ShowModal(dialog);
    if (!dialog->blnAccept)
        return;
    StoreChosenFolder(dialog->DirPath(), QStringLiteral("Specify folder"));
}

void frmMain::StoreChosenFolder(const QString &chosen, const QString &title)
{
    int error = 0;
    const QString real = RealFolder(FormatPathCase(chosen), &error);
    if (real.isEmpty()) {
        MsgBox(SystemErrorText(error), QStringLiteral("Error"), MsgIcon::Warning);
        strDirpath.clear();
        ShowTarget();
        return;
    }
    // The run walks the real folder; the user learns that before the rows
    // show it.
    if (!SameFolderText(real, chosen))
        MsgBox(LinkedFolderMessage(ShownText(chosen), ShownText(real)), title, MsgIcon::Information);
    strDirpath = real;
    ClearSeveralFiles();
    ShowTarget();

    lblSubdirectories->setText(QString::fromLatin1(kNo));
    lblSubdirectories2->setText(
        QString::fromLatin1(CountSubfolders(strDirpath) == 0 ? kNoSubfolders : kSubfoldersNo));
    blnSubdirectories = false;
    lblSetupFilename->clear();
}

void frmMain::cmdSpecifyFiles_Released()
{
    if (strDirpath.isEmpty()) {
        MsgBox(QStringLiteral("The folder has not been specified."), QStringLiteral("Folder unspecified"),
               MsgIcon::Warning);
        return;
    }
    if (!ValidateFolder(kAllFiles))
        return;
    intNumFiles = CountTargetFiles(RunTargetItem{strDirpath, kAllFiles, {}});

    frmSpecifyFiles *dialog = SpecifyFiles();
    dialog->strOperation = QStringLiteral("purge");
    dialog->SetColours(QColor(128, 0, 0), Qt::white);
    dialog->blnBold = false;
    dialog->intNumFiles = intNumFiles;
    dialog->SetFolder(strDirpath);
    const QRect frame = frameGeometry();
    PlaceWindow(dialog, QPoint(frame.left() + fraMenu->width() + X(250), frame.top() + fraMenu->y() + Y(1030)));
    ShowModal(dialog);
    if (!dialog->blnAccept)
        return;

    strFilespec = dialog->ChosenFilespec();
    ClearSeveralFiles();
    ShowTarget();
    lblSetupFilename->clear();
    // Tells the user when nothing matches; the choice stays all the same.
    ValidateFolder(strFilespec);
}

bool frmMain::ValidateFolder(const QString &filespec)
{
    const qint64 matching = CountTargetFiles(RunTargetItem{strDirpath, filespec, {}});
    const qint64 subfolders = CountSubfolders(strDirpath);
    if (matching == -1 || subfolders == -1) {
        MsgBox(QStringLiteral("Cannot access the folder."), QStringLiteral("Error"), MsgIcon::Error);
        return false;
    }
    if (matching != 0 || subfolders != 0)
        return true;
    MsgBox(filespec == kAllFiles ? QStringLiteral("The folder contains no files and no subfolders.")
                                 : QStringLiteral("The folder contains no matching files and no subfolders."),
           QStringLiteral("Empty folder"), MsgIcon::Warning);
    return false;
}
