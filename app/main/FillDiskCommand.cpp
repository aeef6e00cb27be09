/*
 * Gathers the main window's folder row, path, button and frames into a host record and runs a fill
 * with it, on the window's signal or directly for one volume. Both ways get their FillDisk from
 * the same lookup among the window's children, which creates one if none is found.
 */
#include "main/FillDiskCommand.h"

#include "filldisk/DummyRemoval.h"
#include "filldisk/FillDisk.h"
#include "main/CommandButton.h"
#include "main/frmMain.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>

namespace {

FillDiskHost HostOf(frmMain &window)
{
    FillDiskHost host;
    host.strFolderRow = window.lblDirectory->text();
    host.strDirpath = window.strDirpath;
    host.window = &window;
    host.menuFrame = window.fraMenu;
    host.commandButton = window.cmdFillDisk;
    host.frames = {window.fraMenu, window.fraSetup};
    return host;
}

FillDisk *FillDiskOf(frmMain &window)
{
    if (auto *fill = window.findChild<FillDisk *>(QStringLiteral("FillDisk"), Qt::FindDirectChildrenOnly))
        return fill;
    return new FillDisk(&window);
}

} // namespace

void ConnectFillDiskCommand(frmMain &window)
{
    FillDisk *fill = FillDiskOf(window);
    // The host is built anew at each request, so it carries the folder shown by then, not the one
    // at connection time.
    QObject::connect(&window, &frmMain::fillDiskRequested, fill,
                     [&window, fill] { fill->Command(HostOf(window)); });
}

QString FillFreeSpaceOf(frmMain &window, const QString &volume)
{
    const QString dummy = FillDiskOf(window)->FillVolume(volume, HostOf(window));
    if (dummy.isEmpty())
        return QString();
    QLocale locale;
    // Numbers in the report get the locale's group separators, even where the locale omits them by
    // default.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return DummyRemovalReport(dummy, RemoveDummyFile(QFile::encodeName(dummy)), locale);
}
