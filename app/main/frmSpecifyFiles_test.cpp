// The files dialog on its own: its state each time it is shown, the events
// of its options, text boxes and file list, the cleaning of the extension,
// Accept and Cancel for each choice, and which files its list offers: those
// a run would purge, names that are not UTF-8 included, each picked as a
// file specification that selects that file alone.
#include "main/frmSpecifyFiles.h"
#include "main/testing/MainWindowFixture.h"
#include "platform/NameBytes.h"
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"
#include "util/FileProc.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The values index the array in Option(), so both must keep the same order.
enum Choice { SingleFile, AllFiles, Extension, Filespec };

// The choice comes as an int because the data tables store it so; it is not range-checked and must
// be one of the Choice values.
QRadioButton *Option(frmSpecifyFiles &d, int choice)
{
    QRadioButton *options[] = {d.optSingleFile, d.optAllFiles, d.optExtension, d.optMultipleFiles};
    return options[choice];
}

// A click on the option's button, as a user would aim it.
void Select(QRadioButton *option)
{
    // A radio button takes clicks only on its indicator and caption, and the layout may stretch it
    // wider than both, so a click at its centre could miss. Six pixels from the left edge aims at
    // the indicator.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

}  // namespace

// Qt Test runs the private slots: a function with a _data partner runs once per row, with init()
// and cleanup() around each row. The folder is filled once and shared by all tests, which only
// read it, while the dialog is new for each row.
class frmSpecifyFilesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir tmp;
    // Held as the full path in bytes, since the same bytes are needed again to remove the file.
    QByteArray latin1;   // the file whose name is not UTF-8
    std::unique_ptr<frmSpecifyFiles> d;

    // Shows the dialog for the test folder as the main window would.
    void Show(qint64 numFiles)
    {
        d->strOperation = "purge";
        d->SetColours(QColor(128, 0, 0), Qt::white);
        // Need not match the real number of files: the dialog only asks whether it is zero, and
        // reads the list from the folder itself.
        d->intNumFiles = numFiles;
        d->SetFolder(tmp.path() + '/');
        // Accept leaves blnAccept alone when it stops at a message, so a row expecting false there
        // needs a known start.
        d->blnAccept = false;
        d->show();
        // A failed QVERIFY returns from Show only; the calling test is marked as failed but runs
        // on.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    }

private slots:
    void initTestCase()
    {
        // The names form cases: "a.txt" and "A.TXT" differ only in case, "x*.txt" holds a
        // wildcard, and "end." also selects "end" when read as a specification.
        for (const char *name : {"b.txt", "a.txt", "A.TXT", ".hidden", "c d.doc", "x*.txt", "end", "end."})
            WriteBytes(tmp.filePath(name), "x");
        // A Latin-1 name from an old archive: no text in UTF-8.
        latin1 = QFile::encodeName(tmp.path()) + "/caf\xE9.txt";
        // open() takes the bytes as they are, whereas QFile would take a QString and encode it
        // anew. O_EXCL makes the call fail if the name already exists.
        const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        // The folder, the link and the FIFO made here are the entries the list has to leave out.
        QDir(tmp.path()).mkdir("sub");
        QFile::link(tmp.filePath("b.txt"), tmp.filePath("link.txt"));
        QVERIFY(::mkfifo(QFile::encodeName(tmp.filePath("fifo")).constData(), 0600) == 0);
    }
    // QTemporaryDir removes by decoded names, which miss this one.
    void cleanupTestCase() { QCOMPARE(::unlink(latin1.constData()), 0); }
    // A new dialog per row keeps a checked option or typed text from reaching the next row.
    void init() { d = std::make_unique<frmSpecifyFiles>(); }
    void cleanup()
    {
        // The dialog is destroyed before the check, so the check cannot come upon the dialog
        // itself.
        d.reset();
        VerifyNoWindowLeftOpen();
    }

    void shownState_data()
    {
        QTest::addColumn<qint64>("numFiles");
        QTest::addColumn<bool>("bold");
        // The two rows take the two branches of showEvent: files present, and none, where the
        // extension option is the starting choice.
        QTest::newRow("files") << qint64(3) << false;
        QTest::newRow("only subfolders") << qint64(0) << true;
    }
    void shownState()
    {
        QFETCH(qint64, numFiles);
        QFETCH(bool, bold);
        d->blnBold = bold;
        d->strOperation = "PURGE";
        // Typed before the showing to prove that showEvent empties both boxes.
        d->txbExtension->setText("left over");
        d->txbFilespec->setText("left over");
        Show(numFiles);
        QCOMPARE(d->windowTitle(), QString("Specify files"));
        QCOMPARE(d->optSingleFile->text(), QString("Purge a single file:"));
        QCOMPARE(d->optAllFiles->text(), QString("Purge all files (*.*)"));
        QCOMPARE(d->optExtension->text(), QString("Purge all files with a particular extension, e.g., txt or doc:"));
        QCOMPARE(d->optMultipleFiles->text(),
                 QString("Purge all files satisfying a file specification, e.g., a*.d*:"));
        // The colours come from Show and the weight from blnBold, both set before the showing
        // because showEvent applies them.
        for (int choice : {SingleFile, AllFiles, Extension, Filespec}) {
            QCOMPARE(Option(*d, choice)->palette().color(QPalette::Window), QColor(128, 0, 0));
            QCOMPARE(Option(*d, choice)->palette().color(QPalette::WindowText), QColor(Qt::white));
            QCOMPARE(Option(*d, choice)->font().bold(), bold);
        }
        QCOMPARE(d->txbExtension->text(), QString());
        QCOMPARE(d->txbFilespec->text(), QString());
        QCOMPARE(d->optSingleFile->isEnabled(), numFiles != 0);
        QCOMPARE(d->File->isEnabled(), numFiles != 0);
        QVERIFY(d->optAllFiles->isEnabled());
        QCOMPARE(d->optSingleFile->isChecked(), numFiles != 0);
        QCOMPARE(d->optExtension->isChecked(), numFiles == 0);
        QCOMPARE(d->txbExtension->isEnabled(), numFiles == 0);
        // focusWidget() of the dialog names the child that would hold the focus, so the check does
        // not depend on the window being active.
        QCOMPARE(d->focusWidget(), d->cmdCancel);
        d->hide();
    }

    // The expected order is that of the bytes: "." (2E) comes before "A" (41) and "A" before "a"
    // (61). "c d.doc" precedes the caf name because a blank (20) is below "a", and "end" precedes
    // "end." as the shorter of two equal beginnings.
    void listHoldsTheRegularFilesInNameOrder()
    {
        Show(5);
        QStringList names;
        for (int i = 0; i < d->File->count(); ++i)
            names << d->File->item(i)->text();
        // No folder, link or FIFO; hidden files and odd names are files too.
        QCOMPARE(names, QStringList({".hidden", "A.TXT", "a.txt", "b.txt", "c d.doc", "caf\\xE9.txt", "end",
                                     "end.", "x*.txt"}));
        // Nothing is preselected, so accepting a single file without picking one is a case of its
        // own.
        QVERIFY(d->File->selectedItems().isEmpty());
        d->hide();
    }

    void optionEvents_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("list");
        QTest::addColumn<bool>("extension");
        QTest::addColumn<bool>("filespec");
        QTest::addColumn<QString>("focus");
        // The focus column is empty here because OptionSelected moves no focus for a single file,
        // so that check is left out.
        QTest::newRow("single file") << int(SingleFile) << true << false << false << "";
        QTest::newRow("all files") << int(AllFiles) << false << false << false << "cmdAccept";
        QTest::newRow("extension") << int(Extension) << false << true << false << "txbExtension";
        QTest::newRow("file specification") << int(Filespec) << false << false << true << "txbFilespec";
    }
    void optionEvents()
    {
        QFETCH(int, choice);
        QFETCH(bool, list);
        QFETCH(bool, extension);
        QFETCH(bool, filespec);
        QFETCH(QString, focus);
        Show(5);
        // From another option, so that the chosen one is newly selected.
        Select(Option(*d, choice == AllFiles ? Filespec : AllFiles));
        Select(Option(*d, choice));
        QVERIFY(Option(*d, choice)->isChecked());
        QCOMPARE(d->File->isEnabled(), list);
        QCOMPARE(d->txbExtension->isEnabled(), extension);
        QCOMPARE(d->txbFilespec->isEnabled(), filespec);
        if (!focus.isEmpty())
            QCOMPARE(d->focusWidget()->objectName(), focus);
        // Hovering over an enabled text box gives it the focus; over a
        // disabled one, nothing.
        d->cmdCancel->setFocus();
        // The pointer passes over both boxes, yet at most one is enabled, so the order of the two
        // moves does not matter. With neither enabled the focus must still be on Cancel.
        for (QLineEdit *box : {d->txbExtension, d->txbFilespec})
            QTest::mouseMove(box);
        // The casts give the branches one common type; a line edit and a push button pointer have
        // none of their own.
        QWidget *expected = extension ? static_cast<QWidget *>(d->txbExtension)
                            : filespec  ? static_cast<QWidget *>(d->txbFilespec)
                                        : d->cmdCancel;
        QCOMPARE(d->focusWidget(), expected);
        d->hide();
    }

    void accept_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("typed");        // text box, or the file to select
        QTest::addColumn<QString>("boxAfter");     // the text box's text afterwards
        QTest::addColumn<bool>("open");            // the dialog stays open (after a message)
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("filespec");
        QTest::newRow("file") << int(SingleFile) << "A.TXT" << "" << false << true << "A.TXT";
        // The typed text is the escaped name as the list shows it, while the expected
        // specification is the NameText of the raw bytes.
        QTest::newRow("name not UTF-8") << int(SingleFile) << "caf\\xE9.txt" << "" << false << true
                                         << NameText("caf\xE9.txt");
        QTest::newRow("name without extension") << int(SingleFile) << "end" << "" << false << true << "end";
        QTest::newRow("name that also selects another") << int(SingleFile) << "end." << "" << true << false << "";
        // An empty choice closes the dialog without a message and without acceptance; the blank
        // text rows below expect the same.
        QTest::newRow("no file selected") << int(SingleFile) << "" << "" << false << false << "";
        QTest::newRow("file named with a wildcard") << int(SingleFile) << "x*.txt" << "" << true << false << "";
        QTest::newRow("all files") << int(AllFiles) << "" << "" << false << true << "*.*";
        // Blanks and the leading "*." are removed, leaving "TXT" in the box, and ChosenFilespec
        // puts "*." back in front. The case stays.
        QTest::newRow("*.TXT with blanks") << int(Extension) << "  *.TXT " << "TXT" << false << true << "*.TXT";
        QTest::newRow(".doc") << int(Extension) << ".doc" << "doc" << false << true << "*.doc";
        QTest::newRow("d*") << int(Extension) << "d*" << "d*" << false << true << "*.d*";
        QTest::newRow("tar.gz") << int(Extension) << "tar.gz" << "tar.gz" << true << false << "";
        // Cleaning removes only the leading "*.", so "tar.gz" remains in the box and its inner
        // point brings up the message.
        QTest::newRow("*.tar.gz") << int(Extension) << " *.tar.gz" << "tar.gz" << true << false << "";
        QTest::newRow("empty extension") << int(Extension) << "  " << "" << false << false << "";
        QTest::newRow("bare point") << int(Extension) << "." << "" << false << false << "";
        // A pattern is only trimmed; its wildcards and case stay as typed.
        QTest::newRow("pattern") << int(Filespec) << " a*.D? " << "a*.D?" << false << true << "a*.D?";
        QTest::newRow("empty pattern") << int(Filespec) << " " << "" << false << false << "";
    }
    void accept()
    {
        QFETCH(int, choice);
        QFETCH(QString, typed);
        QFETCH(QString, boxAfter);
        QFETCH(bool, open);
        QFETCH(bool, accepted);
        QFETCH(QString, filespec);
        ScriptedUser user;
        Show(5);
        Select(Option(*d, choice));
        // Null for the choices without a text box; typed then names the list item to select, if it
        // is not empty.
        QLineEdit *box = choice == Extension ? d->txbExtension : choice == Filespec ? d->txbFilespec : nullptr;
        if (box)
            box->setText(typed);
        else if (!typed.isEmpty())
            d->File->findItems(typed, Qt::MatchExactly).first()->setSelected(true);
        // Messages are announced before the click on Accept, because they appear while that click
        // is being handled.
        if (open && choice == Extension)
            user.expectMessage("Extension must not contain \".\".", "Error", MsgIcon::Warning, MsgButtons::OK,
                               MsgAnswer::OK);
        // Two single-file rows stay open, each with its own message: "end." is told apart here,
        // and the branch below serves "x*.txt".
        if (open && typed == "end.")
            user.expectMessage("The name of the file end., read as a file specification, also selects the file "
                               "end: chosen as a single file, it would select other files as well.  "
                               "Rename the file, then choose it again.",
                               "Specify files", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        else if (open && choice == SingleFile)
            user.expectMessage("The name of the file x*.txt contains * or ?, which a file specification reads as "
                               "wildcards: chosen as a single file, it would select other files as well.  "
                               "Rename the file, then choose it again.",
                               "Specify files", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        QTest::mouseClick(d->cmdAccept, Qt::LeftButton);
        QVERIFY(user.verify());
        if (box)
            QCOMPARE(box->text(), boxAfter);
        QCOMPARE(d->isVisible(), open);
        QCOMPARE(d->blnAccept, accepted);
        // Rows that are not accepted carry an empty specification as filler, so it is compared
        // only after acceptance.
        if (accepted)
            QCOMPARE(d->ChosenFilespec(), filespec);
        // A picked file is the one file a run of its specification takes.
        if (accepted && choice == SingleFile)
            QCOMPARE(CountMatchingFiles(tmp.path(), d->ChosenFilespec()), 1);
        // A dialog left open by a message is closed through Cancel, which must also leave
        // blnAccept false.
        if (open) {
            QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
            QVERIFY(!d->blnAccept);
        }
    }

    void enterAndDoubleClickAccept_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Enter in the extension box") << 0;
        QTest::newRow("Enter in the file specification box") << 1;
        QTest::newRow("double-click on a file") << 2;
        QTest::newRow("Enter on a file") << 3;
    }
    void enterAndDoubleClickAccept()
    {
        QFETCH(int, way);
        Show(5);
        QString expected;
        // Ways 0 and 1 type into a text box, 2 and 3 act on the list. The same "txt" gives "*.txt"
        // as an extension but stays "txt" as a specification.
        if (way <= 1) {
            QLineEdit *box = way == 0 ? d->txbExtension : d->txbFilespec;
            Select(way == 0 ? d->optExtension : d->optMultipleFiles);
            QTest::keyClicks(box, "txt");
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(box->text(), QString("txt"));
            expected = way == 0 ? "*.txt" : "txt";
        } else {
            QListWidgetItem *item = d->File->findItems("b.txt", Qt::MatchExactly).first();
            // visualItemRect() is in viewport coordinates, so the clicks below go to the viewport
            // and not to File.
            const QPoint at = d->File->visualItemRect(item).center();
            if (way == 2) {
                // The single click selects the item first, as in a real double-click; Accept
                // relies on that selection.
                QTest::mouseClick(d->File->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(d->File->viewport(), Qt::LeftButton, {}, at);
            } else {
                item->setSelected(true);
                d->File->setCurrentItem(item);
                // Sent to File itself, since that is the object the event filter is installed on.
                QTest::keyClick(d->File, Qt::Key_Return);
            }
            expected = "b.txt";
        }
        QVERIFY(!d->isVisible());
        QVERIFY(d->blnAccept);
        QCOMPARE(d->ChosenFilespec(), expected);
    }

    void cancelAndEscape()
    {
        for (bool escape : {false, true}) {
            Show(5);
            // All files is always a usable choice, so a false blnAccept afterwards comes from
            // cancelling and not from an empty choice.
            Select(d->optAllFiles);
            if (escape)
                QTest::keyClick(d.get(), Qt::Key_Escape);
            else
                QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
            QVERIFY(!d->isVisible());
            QVERIFY(!d->blnAccept);
        }
    }
};

// QTEST_MAIN supplies main(). The .moc include after it is needed because a class with Q_OBJECT is
// defined in this source file.
QTEST_MAIN(frmSpecifyFilesTest)
#include "frmSpecifyFiles_test.moc"
