#include "main/HelpCommands.h"

#include "help/frmHelp.h"
#include "main/frmMain.h"

frmHelp *HelpWindowOf(const frmMain &window)
{
    return window.findChild<frmHelp *>(QString(), Qt::FindDirectChildrenOnly);
}

void ShowHelp(frmHelp &help)
{
    if (help.isVisible() && help.isMinimized())
        help.setWindowState(help.windowState() & ~Qt::WindowMinimized);
    help.show();
    help.raise();
    help.activateWindow();
    // Activation applies the section too, but a window that is already
    // active gets no second activation.
    help.OpenAtStartHeading();
}

void ConnectHelpCommands(frmMain &window)
{
    QObject::connect(&window, &frmMain::helpRequested, &window, [&window](int section) {
        frmHelp *help = HelpWindowOf(window);
        if (!help)
            help = new frmHelp(&window, window.strVersion);
        help->intStartHeading = section;
        ShowHelp(*help);
    });
}
