#include "main/PresetTarget.h"

#include "main/frmMain.h"
#include "platform/NameBytes.h"
#include "run/RunTarget.h"
#include "ui/Seams.h"

#include <QLabel>

bool PresetTarget(frmMain &window, const QStringList &paths)
{
    if (paths.isEmpty())
        return false;
    if (paths.size() > 1) {
        MsgBox(QStringLiteral("Quillon takes one file or one folder as its target, and %1 were given. "
                              "Choose one of them.")
                   .arg(paths.size()),
               QStringLiteral("Error"), MsgIcon::Warning);
        return false;
    }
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
