// The safety checks that decide, before any engine call, whether a file may
// be purged at all: the program's own files, the sensitive extensions with
// their per-run decisions, and the types anti-virus software watches.
#include "run/frmFileOps.h"
#include "run/OwnProgramFiles.h"
#include "run/PurgeEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// The codes the walk has always given these decisions: 0, 1, 7 and 8.
SafetyDecision Decision(int code)
{
    switch (code) {
    case 1: return SafetyDecision::OwnProgramFile;
    case 7: return SafetyDecision::SensitiveNotAsked;
    case 8: return SafetyDecision::SensitiveRefused;
    default: return SafetyDecision::NoObjection;
    }
}

} // namespace

class FileOpsTest : public QObject {
    Q_OBJECT
    frmFileOps ops;   // as one run holds it

private slots:
    void init()
    {
        ops = frmFileOps();
        ops.SetSensitiveFileExtensions();
    }

    void ownProgramFilesAreExcluded()
    {
        QCOMPARE(ops.ExcludedFile(OwnExecutablePath()), Decision(1));
        // Before the engine is loaded too: the walk may reach it first.
        QCOMPARE(ops.ExcludedFile(EngineLibraryPath()), Decision(1));

        // The same file under another name is still the running program.
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/own-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("copy-of-me"));
        QVERIFY(::link(QFile::encodeName(OwnExecutablePath()).constData(),
                       QFile::encodeName(link).constData()) == 0);
        QCOMPARE(ops.ExcludedFile(link), Decision(1));
        const QString symlink = dir.filePath(QStringLiteral("me-link"));
        QVERIFY(QFile::link(OwnExecutablePath(), symlink));
        QCOMPARE(ops.ExcludedFile(symlink), Decision(1));

        // Names differ by case on Linux: an upper-cased variant is another file.
        const QString other = dir.filePath(QStringLiteral("COPY-OF-ME"));
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(ops.ExcludedFile(other), Decision(0));
    }

    void sensitiveExtensionsAreDecidedOncePerRun()
    {
        const QString setup = QStringLiteral("/tmp/tools/SETUP.EXE");
        QCOMPARE(ops.intNumSensitiveExtns, 11);
        QCOMPARE(ops.ExcludedFile(setup), Decision(7));
        ops.SetValueForPurgeFilesWithExtension(QStringLiteral("exe"), 1);
        QCOMPARE(ops.ExcludedFile(setup), Decision(0));
        ops.SetValueForPurgeFilesWithExtension(QStringLiteral("exe"), -1);
        QCOMPARE(ops.ExcludedFile(setup), Decision(8));
        QCOMPARE(ops.ExcludedFile(QStringLiteral("/tmp/x/boot.ini")), Decision(7));   // others untouched

        ops.SetSensitiveFileExtensions();
        QCOMPARE(ops.ExcludedFile(setup), Decision(7));

        // Not in the table: nothing changes anywhere.
        const auto before = ops.intVal;
        ops.SetValueForPurgeFilesWithExtension(QStringLiteral("txt"), 1);
        ops.SetValueForPurgeFilesWithExtension(QStringLiteral("EXE"), 1);   // exact comparison
        QCOMPARE(ops.intVal, before);
    }

    void excludedFileCodes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::newRow("no extension") << "/home/u/readme" << 0;
        QTest::newRow("text") << "/home/u/notes.txt" << 0;
        QTest::newRow("dot in folder only") << "/home/u/v1.exe/readme" << 0;
        QTest::newRow("hidden file") << "/home/u/.bat" << 7;
        QTest::newRow("each entry") << "/a/x.bat" << 7;
        QTest::newRow("bin") << "/a/x.bin" << 7;
        QTest::newRow("com") << "/a/x.com" << 7;
        QTest::newRow("dll") << "/a/x.dll" << 7;
        QTest::newRow("drv") << "/a/x.drv" << 7;
        QTest::newRow("ovl") << "/a/x.ovl" << 7;
        QTest::newRow("pif") << "/a/x.pif" << 7;
        QTest::newRow("swp") << "/a/.x.swp" << 7;
        QTest::newRow("sys") << "/a/x.sys" << 7;
        QTest::newRow("upper case") << "/a/X.SYS" << 7;
        QTest::newRow("four letters") << "/a/x.exes" << 0;
    }
    void excludedFileCodes()
    {
        QFETCH(QString, path);
        QFETCH(int, code);
        QCOMPARE(ops.ExcludedFile(path), Decision(code));
    }

    void antiVirusWatched_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("watched");
        QTest::newRow("xls") << "/d/book.xls" << true;
        QTest::newRow("xla") << "/d/macro.xla" << true;
        QTest::newRow("doc") << "/d/report.doc" << true;
        QTest::newRow("exe") << "/d/setup.exe" << true;
        QTest::newRow("ovr") << "/d/prog.OVR" << true;
        QTest::newRow("386") << "/d/drv.386" << true;
        QTest::newRow("upper") << "/d/README.RTF" << true;
        QTest::newRow("xlsx") << "/d/book.xlsx" << false;
        QTest::newRow("noext") << "/d/noext" << false;
        QTest::newRow("ovlx") << "/d/program.ovlx" << false;
        QTest::newRow("ov") << "/d/data.ov" << false;
        QTest::newRow("txt") << "/d/notes.txt" << false;
        QTest::newRow("dot in folder") << "/d/v.doc/notes" << false;
        QTest::newRow("windows path") << "C:\\Data\\Report.DOC" << true;
    }
    void antiVirusWatched()
    {
        QFETCH(QString, path);
        QFETCH(bool, watched);
        QCOMPARE(AntiVirusWatchedFile(path), watched);
    }
};

QTEST_MAIN(FileOpsTest)
#include "frmFileOps_test.moc"
