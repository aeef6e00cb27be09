// "Single file", "Specify folder" and "Specify files" from the main window:
// what each stores in the setup and shows in the rows, their messages, the
// dialogs' places, and the edge cases that matter (cancelled dialogs change
// nothing, names keep their case, a picked name with * or ? is refused, a
// folder reached through a link is stored as the real folder, a new folder
// keeps the file specification, a folder holding only subfolders).
#include "main/frmMain.h"
#include "main/frmSpecifyDirectory.h"
#include "main/frmSpecifyFiles.h"
#include "main/testing/MainWindowFixture.h"
#include "platform/testing/NoRootBypass.h"
#include "ui/Seams.h"
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"
#include "util/FileProc.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kNotSpecified = "(not specified)";

// Expected positions go through the same twips conversion as the program's layout units, so the
// checks do not depend on one screen resolution.
int X(int twips) { return TwipsToPixelsX(twips); }
int Y(int twips) { return TwipsToPixelsY(twips); }

// The three setup fields that the target buttons may change, held together so that a test can
// compare them before and after a click.
struct Target {
    QString dirpath;
    QString filespec;
    bool subdirectories;
};

// Copies the fields, so the snapshot keeps its values when the window's setup changes later.
Target TargetOf(const frmMain &w)
{
    return {w.strDirpath, w.strFilespec, w.blnSubdirectories};
}

// A failing QCOMPARE returns from this helper only: the test is recorded as failed, but the caller
// goes on with its next line.
void CompareTargets(const Target &a, const Target &b)
{
    QCOMPARE(a.dirpath, b.dirpath);
    QCOMPARE(a.filespec, b.filespec);
    QCOMPARE(a.subdirectories, b.subdirectories);
}

}  // namespace

// Drives the three target buttons of a main window that each test starts afresh, with its own
// ConfigHome and ScriptedUser. The expected dialogs and messages are registered before the click,
// because the click returns only after the modal dialogs it opened have closed. user.verify() then
// checks the script, and the window's fields and labels are compared with the row's columns. The
// files below root are shared by all tests, so a test must not alter what another one relies on.
class TargetCommandsTest : public QObject {
    Q_OBJECT

private:
    // Removes the folder with everything in it when the test object is destroyed, so the files
    // last through all the tests.
    QTemporaryDir tmp;
    QString root;   // the temporary folder, ending with '/'

private slots:
    void initTestCase()
    {
        root = tmp.path() + '/';
        // The two names differ only by case, so the tests need a file system that tells them
        // apart.
        WriteBytes(root + "files/a.txt", "a");
        WriteBytes(root + "files/A.TXT", "A");
        WriteBytes(root + "files/a*.txt", "*");
        WriteBytes(root + "files/notes.doc", "d");
        // "end." holds no wildcard, yet as a file specification it also selects "end". Both files
        // must exist for that refusal to be reached.
        WriteBytes(root + "ends/end", "e");
        WriteBytes(root + "ends/end.", "e");
        QDir().mkpath(root + "files/sub");
        // This folder has a subfolder but no file, and "empty" below has neither. "Specify files"
        // treats the two differently: it opens its dialog for the first and only shows a message
        // for the second.
        QDir().mkpath(root + "only subfolders/sub");
        QDir().mkpath(root + "empty");
        // Gives "files" a second path, so that the path the user chose and the real path to be
        // stored differ.
        QVERIFY(QFile::link(root + "files", root + "link to files"));
    }
    // Qt Test runs this after each data row too, so a window left open is reported against the row
    // that left it.
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void singleFile_data()
    {
        // An empty dirpath means that the target must stay as it was, which holds for the
        // cancelled row and for the refused ones.
        QTest::addColumn<QString>("picked");     // relative to root; empty: cancelled
        QTest::addColumn<QString>("refusal");    // message expected instead
        QTest::addColumn<QString>("linkNote");   // information expected first
        QTest::addColumn<QString>("dirpath");
        QTest::addColumn<QString>("filespec");
        QTest::newRow("upper case name") << "files/A.TXT" << "" << "" << "files/" << "A.TXT";
        QTest::newRow("lower case name") << "files/a.txt" << "" << "" << "files/" << "a.txt";
        // The file is picked below "link to files/", but "files/" is what must be stored, after
        // the user has been told.
        QTest::newRow("through a link") << "link to files/notes.doc" << ""
                                        << "The folder <root>link to files/ is reached through a symbolic link.  "
                                           "The folder that it leads to, <root>files/, will be used."
                                        << "files/" << "notes.doc";
        QTest::newRow("cancelled") << "" << "" << "" << "" << "";
        QTest::newRow("name with a star")
            << "files/a*.txt"
            << "The name of the file a*.txt contains * or ?, which a file specification reads as wildcards: "
               "chosen as a single file, it would select other files as well.  Rename the file, then choose it again."
            << "" << "" << "";
        // The wildcard check lets this name through, so the row reaches the comparison with the
        // other files of the folder.
        QTest::newRow("name that also selects another")
            << "ends/end."
            << "The name of the file end., read as a file specification, also selects the file end: "
               "chosen as a single file, it would select other files as well.  Rename the file, then choose it again."
            << "" << "" << "";
        // initTestCase makes no such file, so the refusal has to come from the name alone.
        QTest::newRow("name with a question mark")
            << "files/what?.txt"
            << "The name of the file what?.txt contains * or ?, which a file specification reads as wildcards: "
               "chosen as a single file, it would select other files as well.  Rename the file, then choose it again."
            << "" << "" << "";
    }
    void singleFile()
    {
        QFETCH(QString, picked);
        QFETCH(QString, refusal);
        QFETCH(QString, linkNote);
        QFETCH(QString, dirpath);
        QFETCH(QString, filespec);
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        // The starting values differ from what any successful row expects, so a field that the
        // command failed to set shows up in the comparison.
        w->strDirpath = root + "only subfolders/";
        w->strFilespec = "*.*";
        w->blnSubdirectories = true;
        w->lblSetupFilename->setText("op.qns");
        const Target before = TargetOf(*w);
        // An empty answer stands for a cancelled dialog. The dialog must start in the stored
        // folder, even though that folder holds no files.
        user.expectOpenFile("Specify file to be purged.", "", picked.isEmpty() ? "" : root + picked)
            .withStartPath(root + "only subfolders/");
        // No row sets both a refusal and a link note, so at most one message is expected after the
        // file dialog.
        if (!refusal.isEmpty())
            user.expectMessage(refusal, "Single file", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        // The temporary path is known only at run time, so the rows write <root> and it is filled
        // in here.
        if (!linkNote.isEmpty())
            user.expectMessage(linkNote.replace("<root>", root), "Single file", MsgIcon::Information,
                               MsgButtons::OK, MsgAnswer::OK);
        QVERIFY(ScriptedUser::click(w.get(), "cmdSingleFile"));
        QVERIFY(user.verify());
        // Cancelled and refused picks end here: folder, file specification and subfolder choice
        // must all be as they were.
        if (dirpath.isEmpty()) {
            CompareTargets(TargetOf(*w), before);
            return;
        }
        QCOMPARE(w->strDirpath, root + dirpath);
        QCOMPARE(w->strFilespec, filespec);
        // It was true before the click, so picking a single file must have switched it off.
        QVERIFY(!w->blnSubdirectories);
        QCOMPARE(w->lblSubdirectories->text(), QString("No"));
        QCOMPARE(w->lblSubdirectories2->text(), QString("(Do not operate on files in lower subfolders.)"));
        QCOMPARE(w->lblFiles->text(), filespec);
        QCOMPARE(w->lblFiles2->text(), QString());
        QCOMPARE(w->lblSingleFile->text(), QString());
        // Picking a single file leaves the operation file's name in place, while a new folder or
        // file specification empties this label in the tests below.
        QCOMPARE(w->lblSetupFilename->text(), QString("op.qns"));
    }

    void singleFileStartsAtHomeWithoutAFolder()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        // No folder is stored in a new window, so the dialog has to fall back to the home folder.
        // It is cancelled, so the row must still read as not specified.
        user.expectOpenFile("Specify file to be purged.", "", "").withStartPath(QDir::homePath());
        QVERIFY(ScriptedUser::click(w.get(), "cmdSingleFile"));
        QVERIFY(user.verify());
        QCOMPARE(w->lblDirectory->text(), kNotSpecified);
    }

    void specifyFolder_data()
    {
        // "~" marks a row without a stored folder, since an empty text would give root itself.
        QTest::addColumn<QString>("stored");    // strDirpath before, relative to root ("~": none)
        QTest::addColumn<QString>("opened");    // the folder opened in the dialog; empty: cancelled
        QTest::addColumn<QString>("dirpath");   // stored afterwards
        QTest::addColumn<QString>("subfoldersText");
        QTest::addColumn<bool>("linkNote");
        QTest::newRow("with subfolders") << "empty/" << "files" << "files/"
                                         << "(Do not operate on files in lower subfolders.)" << false;
        // Here the text under the subfolder row must say that there are none, as "empty" has
        // nothing in it.
        QTest::newRow("without subfolders") << "files/" << "empty" << "empty/"
                                            << "(The folder has no subfolders.)" << false;
        QTest::newRow("through a link") << "~" << "link to files" << "files/"
                                        << "(Do not operate on files in lower subfolders.)" << true;
        // For this row subfoldersText is compared with lblSubdirectories, not with
        // lblSubdirectories2 as in the accepted rows, hence the plain "Yes".
        QTest::newRow("cancelled") << "files/" << "" << "files/" << "Yes" << false;
    }
    void specifyFolder()
    {
        QFETCH(QString, stored);
        QFETCH(QString, opened);
        QFETCH(QString, dirpath);
        QFETCH(QString, subfoldersText);
        QFETCH(bool, linkNote);
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        w->strDirpath = stored == "~" ? QString() : root + stored;
        w->strFilespec = "*.kept";
        w->blnSubdirectories = true;
        // The field was set directly, so the row is refreshed by hand. The cancelled case later
        // expects to find its "Yes" unchanged.
        w->ShowSubfolders();
        w->lblSetupFilename->setText("op.qns");
        const Target before = TargetOf(*w);
        const QString start = stored == "~" ? QDir::homePath() : root + stored;
        // Runs while the dialog is open, inside the click on cmdSpecifyDirectory below. The locals
        // it captures by reference are therefore still alive.
        user.onModal("frmSpecifyDirectory", [&](QDialog *dialog) {
            auto *d = static_cast<frmSpecifyDirectory *>(dialog);
            // The stored folder ends with a slash and the home folder normally does not, so both
            // sides are brought to the form with one.
            QCOMPARE(d->DirPath() + '/', start.endsWith('/') ? start : start + '/');
            QCOMPARE(d->Drive->currentText(), DriveOfPath(start));
            QCOMPARE(d->focusWidget(), d->cmdCancel);
            QCOMPARE(d->windowTitle(), QString("Specify folder"));
            // The dialog's top lies 330 twips below the top of the menu frame, and its right edge
            // 130 twips inside the main window's.
            QCOMPARE(d->frameGeometry().top(), w->frameGeometry().top() + w->fraMenu->y() + Y(330));
            // Left plus width is used because QRect::right() gives one pixel less than the true
            // edge.
            QCOMPARE(d->frameGeometry().left() + d->frameGeometry().width(),
                     w->frameGeometry().left() + w->frameGeometry().width() - X(130));
            if (opened.isEmpty()) {
                ScriptedUser::click(d, "cmdCancel");
                return;
            }
            d->OpenFolder(root + opened);
            ScriptedUser::click(d, "cmdAccept");
        });
        // Registered before the click, although it can appear only after the dialog has been
        // accepted with the linked folder.
        if (linkNote)
            user.expectMessage("The folder " + root + "link to files/ is reached through a symbolic link.  "
                               "The folder that it leads to, " + root + "files/, will be used.",
                               "Specify folder", MsgIcon::Information, MsgButtons::OK, MsgAnswer::OK);
        QVERIFY(ScriptedUser::click(w.get(), "cmdSpecifyDirectory"));
        QVERIFY(user.verify());
        QCOMPARE(user.modalCount("frmSpecifyDirectory"), 1);
        if (opened.isEmpty()) {
            CompareTargets(TargetOf(*w), before);
            QCOMPARE(w->lblSubdirectories->text(), subfoldersText);
            QCOMPARE(w->lblSetupFilename->text(), QString("op.qns"));
            return;
        }
        QCOMPARE(w->strDirpath, root + dirpath);
        QCOMPARE(w->lblDirectory->text(), root + dirpath);
        QCOMPARE(w->strFilespec, QString("*.kept"));   // not tested against the new folder
        // Subfolders were switched on before, and a newly chosen folder must switch them off, even
        // when it has subfolders, as "files" does.
        QVERIFY(!w->blnSubdirectories);
        QCOMPARE(w->lblSubdirectories->text(), QString("No"));
        QCOMPARE(w->lblSubdirectories2->text(), subfoldersText);
        // The setup now differs from the operation file it was loaded from, so the name is no
        // longer shown. A cancelled dialog kept "op.qns".
        QCOMPARE(w->lblSetupFilename->text(), QString());
    }

    void specifyFolderOfAFolderThatIsGone()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        // This folder is never created, so opening it gives ENOENT, whose text is the message
        // expected below.
        w->strDirpath = root + "gone/";
        w->strFilespec = "*.*";
        w->ShowTarget();
        user.expectMessage("No such file or directory", "Error", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        QVERIFY(ScriptedUser::click(w.get(), "cmdSpecifyDirectory"));
        QVERIFY(user.verify());
        // The error stands in place of the dialog, which must not open at all. The stored folder
        // is then dropped, so the row goes back to not specified.
        QCOMPARE(user.modalCount("frmSpecifyDirectory"), 0);
        QCOMPARE(w->strDirpath, QString());
        QCOMPARE(w->lblDirectory->text(), kNotSpecified);
    }

    void specifyFiles_data()
    {
        QTest::addColumn<QString>("folder");       // relative to root; empty: none
        // Each entry is split at '|', so a message text must not hold that character. The icon is
        // W for Warning, E for Error and anything else for Information.
        QTest::addColumn<QStringList>("before");   // messages before the dialog: text|title|icon
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("choice");       // option to take, or "cancel"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filespec");     // stored afterwards
        QTest::addColumn<QStringList>("after");    // messages after the dialog
        // Must equal the file specification that specifyFiles() stores first, since that test
        // tells a changed setup from an unchanged one by this text.
        const QString kept = "kept.spec";
        QTest::newRow("no folder") << "" << QStringList{"The folder has not been specified.|Folder unspecified|W"}
                                   << false << "" << "" << kept << QStringList{};
        QTest::newRow("empty folder") << "empty/"
                                      << QStringList{"The folder contains no files and no subfolders.|Empty folder|W"}
                                      << false << "" << "" << kept << QStringList{};
        // Two messages are expected in this order: the system's error as information, then the
        // failure to access the folder as an error.
        QTest::newRow("folder gone") << "gone/"
                                     << QStringList{"No such file or directory|Error|I", "Cannot access the folder.|Error|E"}
                                     << false << "" << "" << kept << QStringList{};
        QTest::newRow("cancelled") << "files/" << QStringList{} << true << "cancel" << "" << kept << QStringList{};
        QTest::newRow("one file") << "files/" << QStringList{} << true << "optSingleFile" << "A.TXT" << "A.TXT"
                                  << QStringList{};
        QTest::newRow("all files") << "files/" << QStringList{} << true << "optAllFiles" << "" << "*.*"
                                   << QStringList{};
        // The blanks and the typed "*." are dropped and one "*." is put in front again: " *.TXT "
        // is stored as "*.TXT", neither "*.*.TXT" nor "*.txt".
        QTest::newRow("extension keeps its case") << "files/" << QStringList{} << true << "optExtension"
                                                  << " *.TXT " << "*.TXT" << QStringList{};
        QTest::newRow("pattern") << "files/" << QStringList{} << true << "optMultipleFiles" << "a*.d*" << "a*.d*"
                                 << QStringList{};
        // The folder itself has no file that could match, but its subfolder might, so no message
        // may follow the dialog.
        QTest::newRow("only subfolders") << "only subfolders/" << QStringList{} << true << "optExtension" << "doc"
                                         << "*.doc" << QStringList{};
        // The folder holds only "only.txt", so "*.doc" matches nothing and there is no subfolder
        // to look in. The user is told so, yet the specification is stored all the same.
        QTest::newRow("files, nothing matching")
            << "empty file/" << QStringList{} << true << "optExtension" << "doc" << "*.doc"
            << QStringList{"The folder contains no matching files and no subfolders.|Empty folder|W"};
    }
    void specifyFiles()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, before);
        QFETCH(bool, dialog);
        QFETCH(QString, choice);
        QFETCH(QString, typed);
        QFETCH(QString, filespec);
        QFETCH(QStringList, after);
        // Written again for every row with the same content, which makes the folder ready
        // whichever row is run alone.
        WriteBytes(root + "empty file/only.txt", "x");
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        w->strDirpath = folder.isEmpty() ? QString() : root + folder;
        w->strFilespec = "kept.spec";
        w->lblSetupFilename->setText("op.qns");
        // Turns the text|title|icon entries of a row into expected messages, each answered with
        // OK.
        auto expect = [&](const QStringList &messages) {
            for (const QString &m : messages) {
                const QStringList parts = m.split('|');
                const MsgIcon icon = parts[2] == "W" ? MsgIcon::Warning
                    : parts[2] == "E"                ? MsgIcon::Error
                                                     : MsgIcon::Information;
                user.expectMessage(parts[0], parts[1], icon, MsgButtons::OK, MsgAnswer::OK);
            }
        };
        // The messages of before are registered ahead of the dialog and those of after behind it,
        // in the order in which the user meets them.
        expect(before);
        user.onModal("frmSpecifyFiles", [&](QDialog *dialog) {
            auto *d = static_cast<frmSpecifyFiles *>(dialog);
            QCOMPARE(d->intNumFiles, w->intNumFiles);
            // Without a file to pick, the single-file option and the list must be disabled and the
            // extension option chosen instead. In the other rows that option must start unchecked.
            const bool onlySubfolders = folder == "only subfolders/";
            QCOMPARE(d->optSingleFile->isEnabled(), !onlySubfolders);
            QCOMPARE(d->File->isEnabled(), !onlySubfolders);
            QCOMPARE(d->optExtension->isChecked(), onlySubfolders);
            QCOMPARE(d->palette().color(QPalette::Window), QColor(128, 0, 0));
            QCOMPARE(d->optAllFiles->palette().color(QPalette::WindowText), QColor(Qt::white));
            // The dialog's corner lies 250 twips to the right of the menu frame's width and 1030
            // twips below the frame's top, counted from the main window's corner.
            QCOMPARE(d->frameGeometry().topLeft(),
                     w->frameGeometry().topLeft() + QPoint(w->fraMenu->width() + X(250), w->fraMenu->y() + Y(1030)));
            if (choice == "cancel") {
                ScriptedUser::click(d, "cmdCancel");
                return;
            }
            // choice is the object name of the radio button. It is clicked before its input is
            // filled in, as a user would do.
            d->findChild<QRadioButton *>(choice)->click();
            // The exact match keeps "A.TXT" apart from "a.txt", which stands in the same list.
            // "optAllFiles" needs no input and passes through all three branches.
            if (choice == "optSingleFile")
                d->File->findItems(typed, Qt::MatchExactly).first()->setSelected(true);
            else if (choice == "optExtension")
                d->txbExtension->setText(typed);
            else if (choice == "optMultipleFiles")
                d->txbFilespec->setText(typed);
            ScriptedUser::click(d, "cmdAccept");
        });
        expect(after);
        QVERIFY(ScriptedUser::click(w.get(), "cmdSpecifyFiles"));
        QVERIFY(user.verify());
        // Rows that stop at a message must never have opened the dialog.
        QCOMPARE(user.modalCount("frmSpecifyFiles"), dialog ? 1 : 0);
        QCOMPARE(w->strFilespec, filespec);
        // Each accepted row stores something other than "kept.spec", so this also tells whether
        // the operation file's name must have been emptied.
        const bool changed = filespec != "kept.spec";
        QCOMPARE(w->lblSetupFilename->text(), changed ? QString() : QString("op.qns"));
        if (changed)
            QCOMPARE(w->lblFiles->text(), filespec);
    }
};

// Supplies a main function that creates the QApplication, which must exist before any window does.
QTEST_MAIN(TargetCommandsTest)
#include "TargetCommands_test.moc"
