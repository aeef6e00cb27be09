// The folder dialog on its own: the volumes of its drive list, the start
// place brought into view, the highlighted folder taken by Accept and Enter,
// typed paths, links shown as links, a volume that cannot be read, and
// Accept, Cancel and Escape.
#include "main/FolderTreeModel.h"
#include "main/frmSpecifyDirectory.h"
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"
#include "util/FileProc.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cerrno>

// One folder tree in tmp is built once and shared by the tests, while init() gives each test a new
// dialog. Tests must leave the tree as it is, since several of them count the rows below "a" and
// "many".
class frmSpecifyDirectoryTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir tmp;
    std::unique_ptr<frmSpecifyDirectory> d;

    QString Folder(const QString &relative) const { return QDir(tmp.path()).filePath(relative); }

    // The row of path, once the tree has read the folders that lead there.
    // A proxy index goes stale when the model sorts rows that arrive later,
    // so callers that wait keep a persistent one or ask again.
    QModelIndex Row(const QString &path)
    {
        QModelIndex index;
        // QTRY_VERIFY leaves the enclosing function with a plain return on failure, which a
        // function returning a value does not allow, hence the lambda. It waits for a valid
        // rectangle as well as an index, because a row can exist in the model before the view has
        // laid it out.
        [&] { QTRY_VERIFY((index = d->Model()->IndexOf(path)).isValid() && d->Dir->visualRect(index).isValid()); }();
        return index;
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(Folder("a/b"));
        QDir().mkpath(Folder("c"));
        // Enough rows that the one chosen lies far below the first screenful.
        for (int i = 0; i < 80; ++i)
            QDir().mkpath(Folder(QString("many/f%1").arg(i, 2, 10, QChar('0'))));
        // With this link "a" holds two folder rows, "b" and "link"; the file created next must not
        // become a third.
        QVERIFY(QFile::link(Folder("c"), Folder("a/link")));
        QFile file(Folder("a/file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    void init() { d = std::make_unique<frmSpecifyDirectory>(); }
    void cleanup()
    {
        // The dialog goes first, so that a window still found open is one that it left behind.
        d.reset();
        VerifyNoWindowLeftOpen();
    }

    void startPlace()
    {
        const QString folder = Folder("a");
        const QString drive = DriveOfPath(folder);
        // The slash added here must be gone from DirPath() and from the field below.
        QCOMPARE(d->SetStartPlace(drive, folder + '/'), 0);
        QStringList offered;
        for (int i = 0; i < d->Drive->count(); ++i)
            offered << d->Drive->itemText(i);
        QStringList volumes;
        for (const VolumeInfo &volume : ListVolumes())
            volumes << volume.mountPoint;
        // Equality also shows that the start volume was not added a second time.
        QCOMPARE(offered, volumes);
        QCOMPARE(d->Drive->currentText(), drive);
        QCOMPARE(d->DirPath(), folder);
        QCOMPARE(d->txbDirPath->text(), folder);
        QCOMPARE(d->windowTitle(), QString("Specify folder"));
        // What a screen reader announces for each control.
        QCOMPARE(d->Drive->accessibleName(), QString("Drive"));
        QCOMPARE(d->txbDirPath->accessibleName(), QString("Folder"));
        QCOMPARE(d->Dir->accessibleName(), QString("Folders"));
        QCOMPARE(d->palette().color(QPalette::Window), QColor(128, 0, 0));

        d->show();
        QCOMPARE(d->focusWidget(), d->cmdCancel);
        // The tree holds folders only, and shows a link as a link.
        const QPersistentModelIndex a = Row(folder);
        QVERIFY(d->Dir->isExpanded(a));
        QStringList children;
        // Rows come in from the background, so the count is waited for before the names are read.
        // The index is asked for again at each try, as sorting may move the row.
        QTRY_COMPARE(d->Model()->rowCount(d->Model()->IndexOf(folder)), 2);
        for (int row = 0; row < d->Model()->rowCount(a); ++row)
            children << d->Model()->index(row, 0, a).data().toString();
        children.sort();
        // The names were sorted because this check is about which rows exist, not their order. A
        // link's text carries its target after an arrow.
        QCOMPARE(children, QStringList({"b", "link  \u2192 " + Folder("c")}));
        // The volume's own folder is the tree's one top item.
        QCOMPARE(d->Model()->rowCount(d->Dir->rootIndex()), 1);
        QCOMPARE(d->Model()->index(0, 0, d->Dir->rootIndex()).data().toString(), drive);
        d->hide();
    }

    void aFolderThatCannotBeReadChangesNothing()
    {
        // Gives the dialog a state to keep; the two refusals after it must leave "a" selected.
        QCOMPARE(d->SetStartPlace(DriveOfPath(Folder("a")), Folder("a")), 0);
        QCOMPARE(d->SetStartPlace(DriveOfPath(Folder("a")), Folder("gone")), ENOENT);
        QCOMPARE(d->SetStartPlace(DriveOfPath(Folder("a")), Folder("a/file.txt")), ENOTDIR);
        QCOMPARE(d->DirPath(), Folder("a"));
    }

    void theChosenFolderOpensInView()
    {
        // f71 is the 72nd of 80 names, so it can be seen only if the tree really scrolls.
        const QString chosen = Folder("many/f71");
        QCOMPARE(d->SetStartPlace(DriveOfPath(chosen), chosen), 0);
        d->show();
        const QPersistentModelIndex row = Row(chosen);
        // Rows arrive and are sorted after the dialog opens; the view follows.
        QTRY_COMPARE(d->Model()->rowCount(d->Model()->IndexOf(Folder("many"))), 80);
        QTRY_VERIFY(d->Dir->viewport()->rect().contains(d->Dir->visualRect(row)));
        // Current and selected are separate states in Qt: a row can be current without being
        // highlighted, so both are checked.
        QCOMPARE(d->Dir->currentIndex(), QModelIndex(row));
        QVERIFY(d->Dir->selectionModel()->isSelected(row));
        d->hide();
    }

    void acceptAndEnterTakeTheHighlightedFolder()
    {
        QCOMPARE(d->SetStartPlace(DriveOfPath(Folder("a")), Folder("a")), 0);
        d->show();
        const QPersistentModelIndex b = Row(Folder("a/b"));
        QTest::mouseClick(d->Dir->viewport(), Qt::LeftButton, {}, d->Dir->visualRect(b).center());
        QCOMPARE(d->DirPath(), Folder("a/b"));
        QCOMPARE(d->txbDirPath->text(), Folder("a/b"));
        // The click has to reach the model through SetOpenFolder, which is what makes the row
        // bold.
        QVERIFY(d->Model()->data(b, Qt::FontRole).value<QFont>().bold());
        QVERIFY(ScriptedUser::click(d.get(), "cmdAccept"));
        QVERIFY(d->blnAccept);
        QCOMPARE(d->DirPath(), Folder("a/b"));

        // The first round left the flag true, so it is cleared; otherwise the Enter check below
        // would pass without Enter doing anything.
        d->blnAccept = false;
        d->show();
        // The rows must be there before Key_Down, or there might be no other row to move to.
        QTRY_COMPARE(d->Model()->rowCount(d->Model()->IndexOf(Folder("a"))), 2);
        d->Dir->setFocus();
        QTest::keyClick(d->Dir, Qt::Key_Down);
        const QString highlighted = d->Model()->PathOf(d->Dir->currentIndex());
        // Proves that the key moved the highlight, so the final comparison cannot succeed on the
        // old folder.
        QVERIFY(highlighted != Folder("a/b"));
        QTest::keyClick(d->Dir, Qt::Key_Return);
        QVERIFY(!d->isVisible());
        QVERIFY(d->blnAccept);
        QCOMPARE(d->DirPath(), highlighted);
    }

    // "=" stands for the fixture's root, which is known only at run time. Paths without it start
    // from "a": "b/../../c" goes to a/b, back to "a", back to the root and down to "c". The link
    // row also has blanks around the path, which must be dropped, and must yield "a/link" and not
    // its target "c".
    void aTypedPath_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");  // relative to the fixture; empty: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("absolute, final slash") << "=a/b/" << "a/b" << "";
        QTest::newRow("relative to the selected folder") << "b" << "a/b" << "";
        QTest::newRow("dot-dot resolved by the kernel") << "b/../../c" << "c" << "";
        QTest::newRow("a link stays a link") << " =a/link " << "a/link" << "";
        QTest::newRow("missing") << "=gone" << "" << "No such file or directory";
        QTest::newRow("a file") << "=a/file.txt" << "" << "Not a directory";
    }
    void aTypedPath()
    {
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        QFETCH(QString, message);
        typed.replace("=", tmp.path() + '/');
        QCOMPARE(d->SetStartPlace(DriveOfPath(Folder("a")), Folder("a")), 0);
        d->show();
        ScriptedUser user;
        // The expected message is registered before the click, because cmdAccept_Click shows it
        // while the click is still being handled.
        if (!message.isEmpty())
            user.expectMessage(message, "Error", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        d->txbDirPath->setText(typed);
        // Accept is pressed with the text not yet gone to, so one click has to resolve the path
        // and then take it.
        QVERIFY(ScriptedUser::click(d.get(), "cmdAccept"));
        QVERIFY(user.verify());
        if (taken.isEmpty()) {
            // A refused path keeps the dialog open with the former folder still chosen.
            QVERIFY(d->isVisible());
            QCOMPARE(d->DirPath(), Folder("a"));
            d->hide();
            return;
        }
        QVERIFY(d->blnAccept);
        QCOMPARE(d->DirPath(), Folder(taken));
        QCOMPARE(d->Model()->PathOf(d->Dir->currentIndex()), Folder(taken));
    }

    void aVolumeThatCannotBeReadIsNotShown()
    {
        const QString drive = DriveOfPath(Folder("a"));
        QCOMPARE(d->SetStartPlace(drive, Folder("a")), 0);
        d->show();
        const QString gone = Folder("unmounted");
        // Plays a volume that vanished after the list was filled: the entry is there, but its
        // folder was never made.
        d->Drive->addItem(gone, gone);
        ScriptedUser user;
        user.expectMessage("No such file or directory", "Error", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        d->Drive->setCurrentIndex(d->Drive->count() - 1);
        // setCurrentIndex does not emit activated, so the signal is sent by hand to complete what
        // a user's choice does.
        emit d->Drive->activated(d->Drive->count() - 1);
        QVERIFY(user.verify());
        // List, chosen folder and model must all still agree on the old volume.
        QCOMPARE(d->Drive->currentText(), drive);
        QCOMPARE(d->DirPath(), Folder("a"));
        QCOMPARE(d->Model()->Volume(), drive);
        d->hide();
    }

    void acceptCancelEscape_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Accept") << "cmdAccept" << true;
        QTest::newRow("Cancel") << "cmdCancel" << false;
        // An empty way means the Escape key instead of a button.
        QTest::newRow("Escape") << "" << false;
    }
    void acceptCancelEscape()
    {
        QFETCH(QString, way);
        QFETCH(bool, accepted);
        QCOMPARE(d->SetStartPlace(DriveOfPath(Folder("a")), Folder("a")), 0);
        // Starts from the opposite of the expected value, so a way of closing that forgets to
        // write the flag fails. Cancel, for example, begins with true.
        d->blnAccept = !accepted;
        d->show();
        if (way.isEmpty())
            QTest::keyClick(d.get(), Qt::Key_Escape);
        else
            QVERIFY(ScriptedUser::click(d.get(), way));
        QVERIFY(!d->isVisible());
        QCOMPARE(d->blnAccept, accepted);
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included below
// it.
QTEST_MAIN(frmSpecifyDirectoryTest)
#include "frmSpecifyDirectory_test.moc"
