// quillon: with --list, --purge, --help or --version a run on the terminal,
// without any window or display; otherwise the main window, with the target
// preset when a file or folder is named.
#include "cli/CommandLine.h"
#include "cli/TerminalRun.h"
#include "main/HelpCommands.h"
#include "main/FillDiskCommand.h"
#include "main/PresetTarget.h"
#include "main/RunCommands.h"
#include "main/frmMain.h"
#include "platform/DisplayPresence.h"
#include "platform/NameBytes.h"

#include <QApplication>
#include <QFile>

#include <csignal>
#include <cstdio>

namespace {

// The arguments as text. A path whose bytes are not text in the system's
// character set cannot be named exactly, and a near name might be another
// file: such an argument is refused (empty result).
QStringList ArgumentsOf(int argc, char **argv, QByteArray *undecodable)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        const QString text = QFile::decodeName(raw);
        if (QFile::encodeName(text) != raw) {
            *undecodable = raw;
            return {};
        }
        arguments << text;
    }
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    // Past the file-size limit (ulimit -f) a write then fails with EFBIG and
    // the file's line says so, in a purge and in Fill disk alike; the
    // signal's default would end the program halfway through a file, with
    // no line and no summary.
    ::signal(SIGXFSZ, SIG_IGN);

    QByteArray undecodable;
    const QStringList arguments = ArgumentsOf(argc, argv, &undecodable);
    if (arguments.isEmpty()) {
        // Escaped as the report shows names: the raw bytes could act on the terminal.
        std::fprintf(stderr, "quillon: the argument \"%s\" is not text in this system's character set.\n",
                     ShownName(undecodable).toLocal8Bit().constData());
        return int(ExitStatus::Usage);
    }

    if (WantsTerminal(arguments)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("quillon"));
        return int(RunCommandLine(ParseCommandLine(arguments)));
    }

    if (NoDisplayFound(arguments)) {
        std::fputs(qPrintable(NoDisplayMessage(QStringLiteral("quillon"))), stderr);
        return int(ExitStatus::Usage);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillon"));
    // The installed desktop entry's name: a Wayland compositor shows the
    // window with that entry's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLON_APP_ID));
    // What is left once the window system has taken its own options.
    const CommandLine line = ParseCommandLine(QCoreApplication::arguments());
    if (line.mode != CommandLine::Window)
        return int(RunCommandLine(line));
    frmMain window;
    ConnectRunCommands(window);
    ConnectHelpCommands(window);
    ConnectFillDiskCommand(window);
    window.StartUp();
    PresetTarget(window, line.paths);
    return QApplication::exec();
}
