// quillon-scrambler: the scrambler window on its own; Quit (or closing the
// window) ends it.
#include "platform/DisplayPresence.h"
#include "scrambler/frmScrambler.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (NoDisplayFound(arguments)) {
        std::fputs(qPrintable(NoDisplayMessage(QStringLiteral("quillon-scrambler"))), stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillon-scrambler"));
    frmScrambler window;
    window.show();
    return QApplication::exec();
}
