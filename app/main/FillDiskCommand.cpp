#include "main/FillDiskCommand.h"

#include "filldisk/FillDisk.h"
#include "main/CommandButton.h"
#include "main/frmMain.h"

#include <QGroupBox>
#include <QLabel>

void ConnectFillDiskCommand(frmMain &window)
{
    auto *fill = new FillDisk(&window);
    QObject::connect(&window, &frmMain::fillDiskRequested, fill, [&window, fill] {
        FillDiskHost host;
        host.strFolderRow = window.lblDirectory->text();
        host.strDirpath = window.strDirpath;
        host.window = &window;
        host.menuFrame = window.fraMenu;
        host.commandButton = window.cmdFillDisk;
        host.frames = {window.fraMenu, window.fraSetup};
        fill->Command(host);
    });
}
