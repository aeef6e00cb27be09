// A purge of the program's own folder: the running executable and the
// engine library it has loaded stay untouched, everything else is purged.
// The test copies itself and the engine into a temporary folder and runs the
// copy, which purges the folder it runs from, as the program would.
#include "run/PurgeEngine.h"
#include "report/frmReport.h"
#include "run/testing/FakeRunSetup.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// One executable plays both sides. main() looks at the first argument and either becomes the child
// that runs the purge or hands over to QtTest. The test slot fills a temporary folder, starts the
// copy with this switch, and then judges the outcome by the child's exit code, the report text on
// its standard output and the files left on disk.
const char kChildMode[] = "--purge-own-folder";

// The child: purges every file of its own folder and prints the report.
int PurgeOwnFolder(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    ScriptedUser user;
    // No QtTest run exists in the child, so failures from the scripted user are written to stderr
    // and counted. The count decides the exit code, which the parent checks.
    user.setFailureSink([&](const QString &message, const std::source_location &) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        ++failures;
    });
    FakeRunSetup setup;
    PurgeOptions options;
    frmReport report(setup);
    report.show();
    // applicationDirPath() returns no trailing slash, so one is added to form the folder.
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    report.ProcessFiles(RequestFromSetup(RunKind::Purge, setup, folder, QStringLiteral("*.*"), options));
    std::fputs(qPrintable(report.ReportText()), stdout);
    return failures == 0 ? 0 : 1;
}

QByteArray Contents(const QString &path)
{
    // A file that cannot be opened gives an empty array, so a copy that was wrongly purged differs
    // from its earlier content.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class OwnProgramFolderTest : public QObject {
    Q_OBJECT
private slots:
    void ownFilesAreNotPurged()
    {
        QTemporaryDir folder;
        const QString self = QCoreApplication::applicationFilePath();
        const QString name = QFileInfo(self).fileName();
        const QString copy = folder.filePath(name);
        const QString engine = folder.filePath(QStringLiteral("libpurgelib.so"));
        QVERIFY(QFile::copy(self, copy));
        QVERIFY(QFile::copy(EngineLibraryPath(), engine));
        QFile victim(folder.filePath(QStringLiteral("victim.txt")));
        QVERIFY(victim.open(QIODevice::WriteOnly) && victim.write("secret") == 6);
        // Closing flushes the buffered write, so the child finds all 6 bytes that the expected
        // report line names.
        victim.close();
        const QByteArray programBefore = Contents(copy);
        const QByteArray engineBefore = Contents(engine);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child shows a report window; the offscreen platform lets it do so without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(copy, {QString::fromLatin1(kChildMode)});
        QVERIFY(child.waitForFinished(60000));
        const QString report = QString::fromLocal8Bit(child.readAllStandardOutput());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(report + QString::fromLocal8Bit(child.readAllStandardError())));

        QVERIFY2(report.contains(name + QStringLiteral(": current executable, not purged.\r\n")), qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("libpurgelib.so: current executable, not purged.\r\n")));
        QVERIFY(report.contains(QStringLiteral("victim.txt (6 bytes) purged.\r\n")));
        QCOMPARE(Contents(copy), programBefore);
        QCOMPARE(Contents(engine), engineBefore);
        QVERIFY(!QFile::exists(victim.fileName()));
    }
};

int main(int argc, char **argv)
{
    // Decided before any application object exists, because PurgeOwnFolder builds its own
    // QApplication and a process may hold only one.
    if (argc > 1 && qstrcmp(argv[1], kChildMode) == 0)
        return PurgeOwnFolder(argc, argv);
    QCoreApplication app(argc, argv);
    OwnProgramFolderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "OwnProgramFolder_test.moc"
