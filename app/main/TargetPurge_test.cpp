// End to end with the real engine on a real folder: a file picked with
// "Single file" is the only file that "Purge files" touches, also when its
// siblings differ from it only by case or match it as a pattern would, and
// also after the setup has been saved to an operation file and loaded again.
#include "main/HelpCommands.h"
#include "main/RunCommands.h"
#include "main/frmMain.h"
#include "main/testing/MainWindowFixture.h"
#include "report/frmPurgeConfirmation.h"
#include "ui/Seams.h"
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Carries one picked file from the file dialog through to the purge, then looks at the disk. Each
// row has its own folder with the picked file and one sibling, and may send the setup through an
// operation file in between. The buttons are clicked in the order a user would follow, with each
// dialog's answer registered ahead of the click that opens it.
class TargetPurgeTest : public QObject {
    Q_OBJECT

private slots:
    // Fixes the default locale, so that text formatted through QLocale is the same on every
    // machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void onlyThePickedFileIsPurged_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("sibling");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("saveAndLoad");
        // Four pairs of names, each with and without saving, give eight rows. Their names differ
        // by the suffix, so a failure shows which way was taken.
        for (bool saveAndLoad : {false, true}) {
            const char *how = saveAndLoad ? ", saved and loaded" : "";
            QTest::addRow("A.TXT beside a.txt%s", how) << "A.TXT" << "a.txt" << false << saveAndLoad;
            QTest::addRow("a.txt beside A.TXT%s", how) << "a.txt" << "A.TXT" << false << saveAndLoad;
            // Stored as a file specification, "a*.txt" would take "abc.txt" with it, so the pick
            // must be refused. The next row swaps the roles: "abc.txt" is a plain name and is
            // accepted.
            QTest::addRow("a*.txt beside abc.txt%s", how) << "a*.txt" << "abc.txt" << true << saveAndLoad;
            QTest::addRow("abc.txt beside a*.txt%s", how) << "abc.txt" << "a*.txt" << false << saveAndLoad;
        }
    }
    void onlyThePickedFileIsPurged()
    {
        QFETCH(QString, picked);
        QFETCH(QString, sibling);
        QFETCH(bool, refused);
        QFETCH(bool, saveAndLoad);
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectRunCommands(*w);
        ConnectHelpCommands(*w);
        QTemporaryDir tmp;
        const QString folder = tmp.path() + '/';
        // The contents differ, so the comparison at the end would also notice a sibling that had
        // been overwritten or replaced by the other file.
        const QByteArray pickedBytes = "the picked file's secret";
        const QByteArray siblingBytes = "the sibling's own content";
        WriteBytes(folder + picked, pickedBytes);
        WriteBytes(folder + sibling, siblingBytes);

        user.expectOpenFile("Specify file to be purged.", "", folder + picked);
        if (refused)
            user.expectMessage(QString("The name of the file %1 contains * or ?, which a file specification reads "
                                       "as wildcards: chosen as a single file, it would select other files as "
                                       "well.  Rename the file, then choose it again.")
                                   .arg(picked),
                               "Single file", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        QVERIFY(ScriptedUser::click(w.get(), "cmdSingleFile"));

        if (saveAndLoad) {
            // The operation file lies in the same folder as the two files, so it is one more file
            // there that the picked name must not select.
            const QString operationFile = tmp.path() + "/target.qns";
            user.expectSaveFile("Specify operation file to be saved", "", operationFile);
            QVERIFY(ScriptedUser::click(w.get(), "cmdSetup"));
            QVERIFY(ScriptedUser::click(w.get(), "cmdSaveSetup"));
            QVERIFY(ScriptedUser::click(w.get(), "cmdSaveSetupAsOperationFile"));
            // Emptied so that the values checked below can only have come from the loaded file,
            // not from the pick before it.
            w->strDirpath.clear();
            w->strFilespec.clear();
            user.expectOpenFile("Specify operation file to be loaded", "", operationFile);
            QVERIFY(ScriptedUser::click(w.get(), "cmdSetup"));
            QVERIFY(ScriptedUser::click(w.get(), "cmdLoadSetup"));
        }

        // A refused pick leaves no file specification, even after saving and loading, so the purge
        // must stop at a message instead of asking for confirmation.
        if (refused) {
            QCOMPARE(w->strFilespec, QString());
            user.expectMessage("No files specified.", "Error", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        } else {
            QCOMPARE(w->strDirpath, folder);
            QCOMPARE(w->strFilespec, picked);
            user.onModal("frmPurgeConfirmation", [](QDialog *d) { ScriptedUser::click(d, "cmdDoPurge"); });
        }
        // Set after the loading step, so that this value holds whatever the operation file brought
        // in.
        w->blnConfirmFiles = false;
        QVERIFY(ScriptedUser::click(w.get(), "cmdProcessFiles_1"));
        QVERIFY(user.verify());

        // The picked file must still exist exactly when it was refused: for "A.TXT" refused is
        // false, so the file has to be gone. The sibling must be unchanged either way.
        QCOMPARE(QFile::exists(folder + picked), refused);
        QCOMPARE(ReadBytes(folder + sibling), siblingBytes);
        if (refused)
            QCOMPARE(ReadBytes(folder + picked), pickedBytes);
        HideWindows(w.get());
    }
};

QTEST_MAIN(TargetPurgeTest)
#include "TargetPurge_test.moc"
