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

Q_DECLARE_METATYPE(SafetyDecision)

class FileOpsTest : public QObject {
    Q_OBJECT
    frmFileOps ops;   // as one run holds it

private slots:
    // Runs before each test function and each data row, so no answer given in one reaches the
    // next.
    void init()
    {
        ops = frmFileOps();
        ops.SetSensitiveFileExtensions();
    }

    void ownProgramFilesAreExcluded()
    {
        QCOMPARE(ops.ExcludedFile(OwnExecutablePath()), SafetyDecision::OwnProgramFile);
        // Before the engine is loaded too: the walk may reach it first.
        QCOMPARE(ops.ExcludedFile(EngineLibraryPath()), SafetyDecision::OwnProgramFile);

        // The same file under another name is still the running program.
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/own-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("copy-of-me"));
        // A hard link works only within one file system, hence the temporary folder beside the
        // executable. The link shares the program's inode but not its name, so the check must go
        // by the file's identity.
        QVERIFY(::link(QFile::encodeName(OwnExecutablePath()).constData(),
                       QFile::encodeName(link).constData()) == 0);
        QCOMPARE(ops.ExcludedFile(link), SafetyDecision::OwnProgramFile);
        // A symlink has an inode of its own; the check must follow it to the program.
        const QString symlink = dir.filePath(QStringLiteral("me-link"));
        QVERIFY(QFile::link(OwnExecutablePath(), symlink));
        QCOMPARE(ops.ExcludedFile(symlink), SafetyDecision::OwnProgramFile);

        // Names differ by case on Linux: an upper-cased variant is another file.
        const QString other = dir.filePath(QStringLiteral("COPY-OF-ME"));
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The name has no dot, so the extension table has no say: the result rests on the own-file
        // check alone.
        QCOMPARE(ops.ExcludedFile(other), SafetyDecision::NoObjection);
    }

    void sensitiveExtensionsAreDecidedOncePerRun()
    {
        // Nothing is created at this path, so the decision rests on the name, whose upper-case EXE
        // must still meet the table's lower-case "exe".
        const QString setup = QStringLiteral("/tmp/tools/SETUP.EXE");
        QCOMPARE(ops.intNumSensitiveExtns, 11);
        QCOMPARE(ops.ExcludedFile(setup), SafetyDecision::SensitiveNotAsked);
        ops.SetValueForPurgeFilesWithExtension(QStringLiteral("exe"), 1);
        QCOMPARE(ops.ExcludedFile(setup), SafetyDecision::NoObjection);
        // A later answer replaces the earlier one; a permission is not final within the run.
        ops.SetValueForPurgeFilesWithExtension(QStringLiteral("exe"), -1);
        QCOMPARE(ops.ExcludedFile(setup), SafetyDecision::SensitiveRefused);
        // The others untouched.
        QCOMPARE(ops.ExcludedFile(QStringLiteral("/tmp/x/boot.ini")), SafetyDecision::SensitiveNotAsked);

        // Filling the table again forgets the refusal, so the next run asks anew.
        ops.SetSensitiveFileExtensions();
        QCOMPARE(ops.ExcludedFile(setup), SafetyDecision::SensitiveNotAsked);

        // Not in the table: nothing changes anywhere.
        const auto before = ops.intVal;
        ops.SetValueForPurgeFilesWithExtension(QStringLiteral("txt"), 1);
        ops.SetValueForPurgeFilesWithExtension(QStringLiteral("EXE"), 1);   // exact comparison
        // The array was copied by value above, so a write to any position would show here.
        QCOMPARE(ops.intVal, before);
    }

    // Nine of the eleven table entries have rows here; exe and ini are met in the test above. As
    // init has just filled the table, the sensitive ones come out as not asked.
    void excludedFileDecisions_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<SafetyDecision>("decision");
        QTest::newRow("no extension") << "/home/u/readme" << SafetyDecision::NoObjection;
        QTest::newRow("text") << "/home/u/notes.txt" << SafetyDecision::NoObjection;
        QTest::newRow("dot in folder only") << "/home/u/v1.exe/readme" << SafetyDecision::NoObjection;
        // The leading dot counts as the start of an extension, so .bat is treated like x.bat.
        QTest::newRow("hidden file") << "/home/u/.bat" << SafetyDecision::SensitiveNotAsked;
        QTest::newRow("each entry") << "/a/x.bat" << SafetyDecision::SensitiveNotAsked;
        QTest::newRow("bin") << "/a/x.bin" << SafetyDecision::SensitiveNotAsked;
        QTest::newRow("com") << "/a/x.com" << SafetyDecision::SensitiveNotAsked;
        QTest::newRow("dll") << "/a/x.dll" << SafetyDecision::SensitiveNotAsked;
        QTest::newRow("drv") << "/a/x.drv" << SafetyDecision::SensitiveNotAsked;
        QTest::newRow("ovl") << "/a/x.ovl" << SafetyDecision::SensitiveNotAsked;
        QTest::newRow("pif") << "/a/x.pif" << SafetyDecision::SensitiveNotAsked;
        QTest::newRow("swp") << "/a/.x.swp" << SafetyDecision::SensitiveNotAsked;
        QTest::newRow("sys") << "/a/x.sys" << SafetyDecision::SensitiveNotAsked;
        QTest::newRow("upper case") << "/a/X.SYS" << SafetyDecision::SensitiveNotAsked;
        // Whole extensions are compared, so exes is not taken for exe.
        QTest::newRow("four letters") << "/a/x.exes" << SafetyDecision::NoObjection;
    }
    void excludedFileDecisions()
    {
        QFETCH(QString, path);
        QFETCH(SafetyDecision, decision);
        QCOMPARE(ops.ExcludedFile(path), decision);
    }

    void antiVirusWatched_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("watched");
        // Neither XLS nor XLA is in the list; the prefix XL catches both.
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
        // Has the prefix OV but only two letters, so the length test turns it away.
        QTest::newRow("ov") << "/d/data.ov" << false;
        QTest::newRow("txt") << "/d/notes.txt" << false;
        QTest::newRow("dot in folder") << "/d/v.doc/notes" << false;
        // Without a slash the whole string counts as the file name, and its last dot still gives
        // DOC.
        QTest::newRow("windows path") << "C:\\Data\\Report.DOC" << true;
    }
    void antiVirusWatched()
    {
        QFETCH(QString, path);
        QFETCH(bool, watched);
        QCOMPARE(AntiVirusWatchedFile(path), watched);
    }
};

// The macro creates the application object that applicationDirPath needs in the first test.
QTEST_MAIN(FileOpsTest)
#include "frmFileOps_test.moc"
