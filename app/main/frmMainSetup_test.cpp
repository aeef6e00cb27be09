// Setups kept in files, through the main window: the start with a saved
// setup for every flag combination, the Setup and save panels with every
// command and message, and damaged setup files at start-up.
#include "main/CommandButton.h"
#include "main/frmMain.h"
#include "main/frmTypeOfPurge.h"
#include "main/testing/MainWindowFixture.h"
#include "ui/Seams.h"
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Shown in the folder and files rows while nothing is chosen. The fields strDirpath and
// strFilespec stay empty meanwhile, so the tests check field and label separately.
const QString kNotSpecified = "(not specified)";
// The filter and the two titles are what the tests expect the file dialogs to be opened with, so a
// change of wording in the window has to be made here too.
const QString kFilter = "Operation files (*.qns)";
const QString kLoadTitle = "Specify operation file to be loaded";
const QString kSaveTitle = "Specify operation file to be saved";

// Puts a setup straight into the window, without going through its dialogs. The two Show calls at
// the end bring the purge label and the target rows into line with the new values. Nothing here
// asks for the Subfolders? row, so clearThenRestore calls ShowSubfolders itself.
void SetSetup(frmMain *w, const QString &dir, const QString &filespec, bool sub, bool confirm, int type, int passes)
{
    w->strDirpath = dir;
    w->strFilespec = filespec;
    w->blnSubdirectories = sub;
    w->blnConfirmFiles = confirm;
    w->TypeOfPurge()->SelectPurgeType(type);
    // The type is passed along with the count because each type keeps a number of passes of its
    // own.
    w->TypeOfPurge()->SetNumberOfPasses(type, passes);
    w->ShowPurgeType();
    w->ShowTarget();
}

// Two clicks lead to the save panel: cmdSetup opens the setup panel, and cmdSaveSetup swaps that
// for picSaveSetup. A QVERIFY that fails in here returns from this helper alone; the test counts
// as failed, but its own body runs on.
void OpenSavePanel(frmMain *w)
{
    QVERIFY(ScriptedUser::click(w, "cmdSetup"));
    QVERIFY(ScriptedUser::click(w, "cmdSaveSetup"));
}

// The state expected after a panel command, be it done, cancelled or failed: both panels away, the
// command column usable again and the setup file label back in view. isVisible also needs the
// window itself to be shown, whereas isHidden looks at the widget's own state.
void ExpectPanelsClosed(frmMain *w)
{
    QVERIFY(w->fraSetup->isHidden());
    QVERIFY(w->picSaveSetup->isHidden());
    QVERIFY(w->fraMenu->isEnabled());
    QVERIFY(w->lblSetupFilename->isVisible());
}

// What the window holds when a setup file gives nothing usable: no target, and purge type 2 with 3
// passes. At 6 overwrites a pass that makes the 18 in the label. The two flags are left to the
// callers, which treat them differently.
void ExpectFallback(frmMain *w)
{
    QCOMPARE(w->strDirpath, QString());
    QCOMPARE(w->strFilespec, QString());
    QCOMPARE(w->PurgeType(), 2);
    QCOMPARE(w->NumberOfPasses(), 3);
    QCOMPARE(w->lblTypeOfPurge->text(), QString("Alternate bit patterns plus random bytes, 3 times (= 18 overwrites)"));
}

// Seven lines, each ended by CR LF: the version, subfolders, confirm, folder, file specification,
// purge type and passes. Here subfolders are on, confirming is off and type 1 has 6 passes. %DIR%
// is filled in by the tests, which know the folder only once they have made it.
// QByteArray::replace changes its object in place, so they work on copies of this constant.
const QByteArray kGoodFile = "2.30\r\n1\r\n0\r\n%DIR%\r\n*.txt\r\n1\r\n6\r\n";

}  // namespace

// QtTest runs the private slots in the order they are declared; a slot ending in _data fills the
// rows for the slot of the same name without it. Each test starts a window of its own, and
// ConfigHome comes before it, since the window reads the next-run file while it starts.
class frmMainSetupTest : public QObject {
    Q_OBJECT

private slots:
    // Called after each test and each data row, also when a check has failed. The test's locals
    // are gone by then, so a window found here has outlived its test.
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void startsWithTheSavedSetup_data()
    {
        QTest::addColumn<bool>("sub");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("withSubfolder");
        // Three loops of two values give 8 rows. The folder without a subfolder is needed because
        // a saved Yes cannot hold there.
        for (bool withSubfolder : {true, false})
            for (bool sub : {true, false})
                for (bool confirm : {true, false})
                    QTest::addRow("subfolders %s, confirm %s, %s", sub ? "Yes" : "No", confirm ? "Yes" : "No",
                                  withSubfolder ? "folder with subfolder" : "folder without subfolder")
                        << sub << confirm << withSubfolder;
    }
    // A round trip: one window saves for the next run, and a second one under the same ConfigHome
    // reads the file back. The bytes are checked between the two, so a failure shows whether the
    // writing or the reading side is at fault.
    void startsWithTheSavedSetup()
    {
        QFETCH(bool, sub);
        QFETCH(bool, confirm);
        QFETCH(bool, withSubfolder);
        ConfigHome config;
        QTemporaryDir tmp;
        // The comma, the blanks and the capitals have to come back unchanged, as strDirpath is
        // later compared with dir letter by letter.
        const QString dir = MakeFolder(tmp.path(), "Data, Mixed Case", withSubfolder);
        ScriptedUser user;
        {
            // The inner block destroys this window before the second one starts, so the second has
            // to take its values from the file.
            auto w = StartMainWindow();
            SetSetup(w.get(), dir, "*.TXT", sub, confirm, 1, 6);
            // This name serves two checks: saving for the next run leaves the label alone, and the
            // next start shows no name, as none of the seven lines holds it.
            w->lblSetupFilename->setText("op.qns");
            OpenSavePanel(w.get());
            QVERIFY(w->picSaveSetup->isVisible());
            QCOMPARE(w->focusWidget(), w->cmdSaveSetupForNextRun);
            QVERIFY(ScriptedUser::click(w.get(), "cmdSaveSetupForNextRun"));
            ExpectPanelsClosed(w.get());
            QCOMPARE(w->lblSetupFilename->text(), QString("op.qns"));
        }
        QCOMPARE(ReadBytes(config.nextRunFile()),
                 "2.30\r\n" + QByteArray(sub ? "1" : "0") + "\r\n" + QByteArray(confirm ? "1" : "0") + "\r\n"
                     + dir.toUtf8() + "\r\n*.TXT\r\n1\r\n6\r\n");

        auto w = StartMainWindow();
        QCOMPARE(w->strDirpath, dir);
        QCOMPARE(w->strFilespec, QString("*.TXT"));
        QCOMPARE(w->lblDirectory->text(), dir);
        QCOMPARE(w->lblFiles2->text(), QString("(All files with extension \"TXT\".)"));
        // With sub true and no subfolder the file says 1, yet the window has to end up with false,
        // and the second label gives the reason.
        QCOMPARE(w->blnSubdirectories, sub && withSubfolder);
        if (withSubfolder)
            QCOMPARE(w->lblSubdirectories->text(), QString(sub ? "Yes" : "No"));
        else
            QCOMPARE(w->lblSubdirectories2->text(), QString("(The folder has no subfolders.)"));
        QCOMPARE(w->blnConfirmFiles, confirm);
        QCOMPARE(w->lblConfirmFiles->text(), QString(confirm ? "Yes" : "No"));
        // Type 1 makes 4 overwrites a pass, so 6 passes give 24.
        QCOMPARE(w->lblTypeOfPurge->text(), QString("Alternate bit patterns, 6 times (= 24 overwrites)"));
        // The file carries one pass count, that of the chosen type 1. Type 0 therefore keeps the 9
        // it has in a window started without a setup.
        QCOMPARE(w->TypeOfPurge()->cboNumberOfPasses[0]->currentText(), QString("9"));
        QCOMPARE(w->strSavedDirpath, dir);
        QCOMPARE(w->strSavedFilespec, QString("*.TXT"));
        QCOMPARE(w->lblSetupFilename->text(), QString());
    }

    // fileValues tells the two outcomes apart: true where the file's values are used, false where
    // the window falls back to its start values.
    void damagedNextRunFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fileValues");
        QByteArray binary;
        // As 37 is odd, the formula runs through all 256 byte values before it repeats: 11, 48, 85
        // and so on. The 2000 bytes thus include zero bytes, CR and LF, and are the same in each
        // run.
        for (int i = 0; i < 2000; ++i)
            binary += char((i * 37 + 11) % 256);
        QTest::newRow("binary bytes") << binary << false;
        QTest::newRow("10 MB line") << QByteArray(kGoodFile).replace("*.txt", QByteArray(10 << 20, '*')) << false;
        QTest::newRow("numbers with blanks")
            << QByteArray("2.30\r\n 1 \r\n 0\r\n%DIR%\r\n*.txt\r\n 1 \r\n6 \r\n") << true;
        QTest::newRow("2 in line 2") << QByteArray(kGoodFile).replace("\r\n1\r\n0\r\n", "\r\n2\r\n0\r\n") << false;
        // One number out of range gives up the whole file, its good folder included.
        QTest::newRow("0 in line 7") << QByteArray(kGoodFile).replace("\r\n6\r\n", "\r\n0\r\n") << false;
        QTest::newRow("five lines") << QByteArray("2.30\r\n1\r\n0\r\n%DIR%\r\n*.txt\r\n") << false;
        QTest::newRow("LF only") << QByteArray(kGoodFile).replace("\r\n", "\n") << true;
        // Empty bytes tell the test to make a folder at the file's path instead of writing a file.
        QTest::newRow("a folder, not a file") << QByteArray() << false;
    }
    void damagedNextRunFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fileValues);
        ConfigHome config;
        QTemporaryDir tmp;
        const QString dir = MakeFolder(tmp.path(), "data", true);
        if (bytes.isEmpty())
            QDir().mkpath(config.nextRunFile());
        else
            WriteBytes(config.nextRunFile(), bytes.replace("%DIR%", dir.toUtf8()));
        ScriptedUser user;
        auto w = StartMainWindow();
        QVERIFY(w->isVisible());
        if (fileValues) {
            QCOMPARE(w->strDirpath, dir);
            QCOMPARE(w->strFilespec, QString("*.txt"));
            QVERIFY(w->blnSubdirectories);
            QVERIFY(!w->blnConfirmFiles);
            QCOMPARE(w->NumberOfPasses(), 6);
        } else {
            ExpectFallback(w.get());
            QCOMPARE(w->lblDirectory->text(), kNotSpecified);
            // The same flags as after a start with no file at all.
            QVERIFY(w->blnSubdirectories);
            QVERIFY(!w->blnConfirmFiles);
        }
    }

    void setupPanelOpensAndCloses()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        QVERIFY(ScriptedUser::click(w.get(), "cmdSetup"));
        QVERIFY(w->fraSetup->isVisible());
        QVERIFY(!w->fraMenu->isEnabled());
        QVERIFY(w->lblSetupFilename->isHidden());
        QCOMPARE(w->focusWidget(), w->cmdSaveSetup);
        // The panel stands 100 twips right of the command column and 540 twips above the button's
        // y, so the expected place moves along with the button.
        QCOMPARE(w->fraSetup->x(), w->cmdSetup->width() + w->fraMenu->x() + TwipsToPixelsX(100));
        QCOMPARE(w->fraSetup->y(), w->cmdSetup->y() - TwipsToPixelsY(540));
        QVERIFY(w->fraSetup->geometry().right() <= w->width());
        QStringList captions;
        // findChildren returns the buttons in child order, so the list below fixes their order as
        // well as their captions. The texts are compared raw, hence an & for a mnemonic would fail
        // here.
        for (QPushButton *b : w->fraSetup->findChildren<QPushButton *>())
            captions << b->text();
        QCOMPARE(captions, (QStringList{"Load setup", "Save setup", "Clear setup", "Restore setup", "Not now"}));
        QVERIFY(ScriptedUser::click(w.get(), "cmdKeepSetup"));
        ExpectPanelsClosed(w.get());
        QCOMPARE(w->focusWidget(), w->cmdSetup);

        OpenSavePanel(w.get());
        QVERIFY(w->fraSetup->isHidden());
        QVERIFY(w->picSaveSetup->geometry().right() <= w->width());
        QVERIFY(ScriptedUser::click(w.get(), "cmdDontSaveSetup"));
        ExpectPanelsClosed(w.get());
    }

    // Three loads on one window. The cancelled one and the missing file have to leave the setup
    // alone, so the values set at the start must still be there when the good file is loaded.
    void loadSetup()
    {
        ConfigHome config;
        QTemporaryDir tmp;
        const QString dir = MakeFolder(tmp.path(), "data", true);
        const QString good = tmp.filePath("good.qns");
        WriteBytes(good, QByteArray(kGoodFile).replace("%DIR%", dir.toUtf8()));
        ScriptedUser user;
        auto w = StartMainWindow();
        SetSetup(w.get(), "/else/", "x.y", false, true, 0, 2);

        // Cancelled: nothing changes.
        user.expectOpenFile(kLoadTitle, kFilter, QString());
        // The dialog's answer, an empty path for Cancel, is arranged before the clicks because the
        // command runs within the click; its result is checked as soon as click returns.
        QVERIFY(ScriptedUser::click(w.get(), "cmdSetup"));
        QVERIFY(ScriptedUser::click(w.get(), "cmdLoadSetup"));
        ExpectPanelsClosed(w.get());
        QCOMPARE(w->strDirpath, QString("/else/"));

        const QString missing = tmp.filePath("missing.qns");
        user.expectOpenFile(kLoadTitle, kFilter, missing);
        user.expectMessage("File " + missing + " not found!", "Error when attempting to load setup.",
                           MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        QVERIFY(ScriptedUser::click(w.get(), "cmdSetup"));
        QVERIFY(ScriptedUser::click(w.get(), "cmdLoadSetup"));
        ExpectPanelsClosed(w.get());
        QCOMPARE(w->strDirpath, QString("/else/"));
        // Unlike a damaged file, a missing one does not bring the fallback: folder and passes stay
        // as they were.
        QCOMPARE(w->NumberOfPasses(), 2);

        user.expectOpenFile(kLoadTitle, kFilter, good);
        QVERIFY(ScriptedUser::click(w.get(), "cmdSetup"));
        QVERIFY(ScriptedUser::click(w.get(), "cmdLoadSetup"));
        ExpectPanelsClosed(w.get());
        QCOMPARE(w->strDirpath, dir);
        QCOMPARE(w->strFilespec, QString("*.txt"));
        QVERIFY(w->blnSubdirectories);
        QCOMPARE(w->lblSubdirectories->text(), QString("Yes"));
        QVERIFY(!w->blnConfirmFiles);
        QCOMPARE(w->lblConfirmFiles->text(), QString("No"));
        QCOMPARE(w->lblTypeOfPurge->text(), QString("Alternate bit patterns, 6 times (= 24 overwrites)"));
        QCOMPARE(w->lblSetupFilename->text(), good);
        QCOMPARE(w->strSavedDirpath, dir);
        QCOMPARE(w->focusWidget(), w->cmdSetup);
        QVERIFY(user.verify());
    }

    void loadOfADamagedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // done means that the load ends without a message and shows the file's name. The setup
        // values are the fallback in either case.
        QTest::addColumn<bool>("done");
        QTest::newRow("five lines") << QByteArray("2.30\r\n1\r\n0\r\n/x/\r\n*.txt\r\n") << false;
        // The length is given because the bytes contain zeros; without it the array would end
        // after the first four.
        QTest::newRow("binary") << QByteArray("\x01\x02\xff\xfe\x00\x00\x13\x10", 8) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("2 in line 2") << QByteArray("2.30\r\n2\r\n0\r\n/x/\r\n*.txt\r\n1\r\n6\r\n") << true;
    }
    void loadOfADamagedFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, done);
        ConfigHome config;
        QTemporaryDir tmp;
        const QString file = tmp.filePath("damaged.qns");
        WriteBytes(file, bytes);
        const QString dir = MakeFolder(tmp.path(), "data", true);
        ScriptedUser user;
        auto w = StartMainWindow();
        // Each value checked by ExpectFallback differs from the one set here, so the fallback
        // cannot be mistaken for a setup left untouched.
        SetSetup(w.get(), dir, "*.txt", false, true, 0, 2);
        w->lblSetupFilename->setText("earlier.qns");

        user.expectOpenFile(kLoadTitle, kFilter, file);
        if (!done)
            user.expectMessage("Error when attempting to load setup from file " + file + "!", "Error",
                               MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        QVERIFY(ScriptedUser::click(w.get(), "cmdSetup"));
        QVERIFY(ScriptedUser::click(w.get(), "cmdLoadSetup"));
        ExpectPanelsClosed(w.get());
        ExpectFallback(w.get());
        // Whatever the load made of the file, the rows show what the setup holds.
        QCOMPARE(w->lblDirectory->text(), kNotSpecified);
        QCOMPARE(w->lblFiles->text(), kNotSpecified);
        // The flag's value is left open; what counts is that row and field agree.
        QCOMPARE(w->lblConfirmFiles->text(), QString(w->blnConfirmFiles ? "Yes" : "No"));
        if (done)
            QCOMPARE(w->lblSetupFilename->text(), file);
        else
            QCOMPARE(w->lblSetupFilename->text(), QString());
        QVERIFY(user.verify());
    }

    // Clear empties the target and the file name but leaves the flags and the purge type; Restore
    // brings the target back. Type 1 with 3 passes makes 12 overwrites, unlike the fallback's 18,
    // so a reset of the type would show.
    void clearThenRestore()
    {
        ConfigHome config;
        QTemporaryDir tmp;
        const QString dir = MakeFolder(tmp.path(), "data", true);
        ScriptedUser user;
        auto w = StartMainWindow();
        SetSetup(w.get(), dir, "*.doc", true, true, 1, 3);
        w->ShowSubfolders();
        w->lblSetupFilename->setText("op.qns");

        QVERIFY(ScriptedUser::click(w.get(), "cmdSetup"));
        QVERIFY(ScriptedUser::click(w.get(), "cmdClearSetup"));
        ExpectPanelsClosed(w.get());
        QCOMPARE(w->strDirpath, QString());
        QCOMPARE(w->strFilespec, QString());
        QCOMPARE(w->lblDirectory->text(), kNotSpecified);
        QCOMPARE(w->lblSubdirectories->text(), QString());
        QCOMPARE(w->lblSetupFilename->text(), QString());
        QVERIFY(w->blnSubdirectories && w->blnConfirmFiles);
        QCOMPARE(w->NumOverwrites(), 12);

        // Put in after Clear has emptied the label, to show that Restore does not touch it.
        w->lblSetupFilename->setText("kept.qns");
        QVERIFY(ScriptedUser::click(w.get(), "cmdSetup"));
        QVERIFY(ScriptedUser::click(w.get(), "cmdRestoreSetup"));
        ExpectPanelsClosed(w.get());
        QCOMPARE(w->strDirpath, dir);
        QCOMPARE(w->strFilespec, QString("*.doc"));
        QCOMPARE(w->lblDirectory->text(), dir);
        QCOMPARE(w->lblSubdirectories->text(), QString("Yes"));
        QCOMPARE(w->lblSetupFilename->text(), QString("kept.qns"));
        QVERIFY(w->blnSubdirectories && w->blnConfirmFiles);
        QCOMPARE(w->NumOverwrites(), 12);
    }

    void saveAsOperationFile()
    {
        ConfigHome config;
        QTemporaryDir tmp;
        ScriptedUser user;
        auto w = StartMainWindow();
        SetSetup(w.get(), "/data/", "a,b.txt", true, false, 2, 9);
        const QString file = tmp.filePath("op.qns");
        const QByteArray expected = "2.30\r\n1\r\n0\r\n/data/\r\na,b.txt\r\n2\r\n9\r\n";

        user.expectSaveFile(kSaveTitle, kFilter, QString());
        OpenSavePanel(w.get());
        QVERIFY(ScriptedUser::click(w.get(), "cmdSaveSetupAsOperationFile"));
        ExpectPanelsClosed(w.get());
        QVERIFY(!QFile::exists(file));

        user.expectSaveFile(kSaveTitle, kFilter, file);
        OpenSavePanel(w.get());
        QVERIFY(ScriptedUser::click(w.get(), "cmdSaveSetupAsOperationFile"));
        ExpectPanelsClosed(w.get());
        QCOMPARE(ReadBytes(file), expected);
        QCOMPARE(w->lblSetupFilename->text(), file);

        // An existing file: only Yes overwrites it.
        w->strFilespec = "changed";
        // Yes has to come last: No and Cancel are checked against the old bytes, which Yes
        // replaces.
        for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Cancel, MsgAnswer::Yes}) {
            w->lblSetupFilename->setText("before.qns");
            user.expectSaveFile(kSaveTitle, kFilter, file);
            user.expectMessage("Overwrite existing file " + file + "?", "File exists", MsgIcon::None,
                               MsgButtons::YesNoCancel, answer);
            OpenSavePanel(w.get());
            QVERIFY(ScriptedUser::click(w.get(), "cmdSaveSetupAsOperationFile"));
            ExpectPanelsClosed(w.get());
            if (answer == MsgAnswer::Yes) {
                QCOMPARE(ReadBytes(file), QByteArray(expected).replace("a,b.txt", "changed"));
                QCOMPARE(w->lblSetupFilename->text(), file);
            } else {
                QCOMPARE(ReadBytes(file), expected);
                QCOMPARE(w->lblSetupFilename->text(), QString("before.qns"));
            }
        }

        // Saving as an operation file does not create missing folders. The failure also empties
        // the label, whereas a refused overwrite leaves it.
        const QString nowhere = tmp.filePath("no/such/folder/op.qns");
        user.expectSaveFile(kSaveTitle, kFilter, nowhere);
        user.expectMessage("Cannot save setup in operation file " + nowhere + "!", "Error", MsgIcon::Warning,
                           MsgButtons::OK, MsgAnswer::OK);
        OpenSavePanel(w.get());
        QVERIFY(ScriptedUser::click(w.get(), "cmdSaveSetupAsOperationFile"));
        ExpectPanelsClosed(w.get());
        QCOMPARE(w->lblSetupFilename->text(), QString());
        QVERIFY(user.verify());
    }

    void saveForNextRunCreatesItsFolder()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        // QFile::exists is true for folders as well, so this shows that the start alone does not
        // make the folder; the save below has to.
        QVERIFY(!QFile::exists(config.path() + "/quillon"));
        SetSetup(w.get(), "/data/", "*.*", false, true, 0, 1);
        OpenSavePanel(w.get());
        QVERIFY(ScriptedUser::click(w.get(), "cmdSaveSetupForNextRun"));
        QCOMPARE(ReadBytes(config.nextRunFile()), QByteArray("2.30\r\n0\r\n1\r\n/data/\r\n*.*\r\n0\r\n1\r\n"));
        QCOMPARE(w->focusWidget(), w->cmdSetup);
    }

    void cannotSaveForNextRun()
    {
        ConfigHome config;
        // The configuration folder is a file: its quillon folder cannot be made.
        const QString blocked = config.path() + "/blocked";
        WriteBytes(blocked, "x");
        // Set after the file is written and before the window starts, so that both its start and
        // its save meet the blocked path.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocked));
        ScriptedUser user;
        auto w = StartMainWindow();
        user.expectMessage("Cannot save setup!", "Error", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        OpenSavePanel(w.get());
        QVERIFY(ScriptedUser::click(w.get(), "cmdSaveSetupForNextRun"));
        ExpectPanelsClosed(w.get());
        // The failed save must not replace the file that stands in its way.
        QCOMPARE(ReadBytes(blocked), QByteArray("x"));
        QVERIFY(user.verify());
    }
};

// Builds the QApplication that widgets need and runs the slots. As the Q_OBJECT class is declared
// in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(frmMainSetupTest)
#include "frmMainSetup_test.moc"
