/*
 * Runs the program once per call, feeding it the whole input up front and collecting its exit
 * status and output as UTF-8 text.
 */
#include "cli/testing/QuillonProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

QString QuillonProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quillon");
}

QuillonOutcome RunQuillon(const QStringList &arguments, const QByteArray &input, const QString &workingFolder,
                          const QStringList &wrapper)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // With {"prlimit", "--nofile=64"}, prlimit is started and gets --nofile=64, the program's
    // path, then the arguments.
    if (wrapper.isEmpty())
        process.start(QuillonProgram(), arguments);
    else
        process.start(wrapper.first(), wrapper.mid(1) + QStringList{QuillonProgram()} + arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // A child that reads its input to the end would otherwise wait until the timeout.
    process.closeWriteChannel();
    // After two minutes the child is killed and its output dropped: status -1, empty texts.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // The exit code is not valid after a crash, hence -1; the output is still returned.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}
