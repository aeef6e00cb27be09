#include "main/PresetTarget.h"

#include "main/frmMain.h"
#include "platform/NameBytes.h"
#include "run/RunTarget.h"
#include "ui/Seams.h"

#include <QLabel>

namespace {

// The rows as for one file, with the files row naming them all.
bool PresetSeveralFiles(frmMain &window, const QStringList &paths)
{
    const SeveralFilesTarget target = TargetOfFiles(paths);
    if (!target.ok) {
        MsgBox(ShownText(target.error), QStringLiteral("Error"), MsgIcon::Warning);
        return false;
    }
    window.strDirpath = target.strDirpath;
    window.strFilespec = NameText(target.fileNames.first());
    // One file named twice is one file, with the rows of one file.
    if (target.fileNames.size() > 1)
        window.SetSeveralFiles(target.fileNames);
    window.blnSubdirectories = true;
    window.SubfoldersAction();
    window.ShowTarget();
    window.lblSetupFilename->clear();
    return true;
}

} // namespace

bool PresetTarget(frmMain &window, const QStringList &paths)
{
    if (paths.isEmpty())
        return false;
    if (paths.size() > 1)
        return PresetSeveralFiles(window, paths);
    const PathTarget target = TargetOfPath(paths.first());
    if (!target.ok) {
        MsgBox(ShownText(target.error), QStringLiteral("Error"), MsgIcon::Warning);
        return false;
    }
    window.strDirpath = target.strDirpath;
    window.strFilespec = target.strFilespec;
    // The Subfolders? action turns the flag over and shows its row, or says
    // that the folder has none.
    window.blnSubdirectories = true;
    window.SubfoldersAction();
    window.ShowTarget();
    window.lblSetupFilename->clear();
    return true;
}
