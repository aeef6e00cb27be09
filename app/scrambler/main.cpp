// quillon-scrambler: the scrambler window on its own; Quit (or closing the
// window) ends it.
#include "scrambler/frmScrambler.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillon-scrambler"));
    frmScrambler window;
    window.show();
    return QApplication::exec();
}
