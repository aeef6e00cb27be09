// quillon: starts the main window and hands over to the event loop.
#include "main/HelpCommands.h"
#include "main/FillDiskCommand.h"
#include "main/RunCommands.h"
#include "main/frmMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillon"));
    frmMain window;
    ConnectRunCommands(window);
    ConnectHelpCommands(window);
    ConnectFillDiskCommand(window);
    window.StartUp();
    return QApplication::exec();
}
