// Binds the overwrite engine exactly as quillon does and prints the file it
// was loaded from. The package test copies it into an unpacked package's
// program folder, so it proves where an installed quillon finds its engine.
#include "run/PurgeEngine.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString failure;
    if (!BindEngine(&failure)) {
        std::fprintf(stderr, "%s: %s\n", QFile::encodeName(EngineLibraryPath()).constData(),
                     failure.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", QFile::encodeName(LoadedEngineLibraryPath()).constData());
    return 0;
}
