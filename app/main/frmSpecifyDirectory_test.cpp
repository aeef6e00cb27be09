// The folder dialog on its own: the volumes of its drive list, the start
// place, opening folders by double-click and Enter, links shown as links,
// a volume that cannot be read, and Accept, Cancel and Escape.
#include "main/FolderTreeModel.h"
#include "main/frmSpecifyDirectory.h"
#include "ui/testing/ScriptedUser.h"
#include "util/FileProc.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cerrno>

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
        [&] { QTRY_VERIFY((index = d->Model()->IndexOf(path)).isValid() && d->Dir->visualRect(index).isValid()); }();
        return index;
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(Folder("a/b"));
        QDir().mkpath(Folder("c"));
        QVERIFY(QFile::link(Folder("c"), Folder("a/link")));
        QFile file(Folder("a/file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    void init() { d = std::make_unique<frmSpecifyDirectory>(); }
    void cleanup()
    {
        d.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + " left open"));
    }

    void startPlace()
    {
        const QString folder = Folder("a");
        const QString drive = DriveOfPath(folder);
        QCOMPARE(d->SetStartPlace(drive, folder + '/'), 0);
        QStringList offered;
        for (int i = 0; i < d->Drive->count(); ++i)
            offered << d->Drive->itemText(i);
        QStringList volumes;
        for (const VolumeInfo &volume : ListVolumes())
            volumes << volume.mountPoint;
        QCOMPARE(offered, volumes);
        QCOMPARE(d->Drive->currentText(), drive);
        QCOMPARE(d->DirPath(), folder);
        QCOMPARE(d->lblDirPath->text(), folder);
        QCOMPARE(d->windowTitle(), QString("Specify folder"));
        QCOMPARE(d->palette().color(QPalette::Window), QColor(128, 0, 0));

        d->show();
        QCOMPARE(d->focusWidget(), d->cmdCancel);
        // The tree holds folders only, and shows a link as a link.
        const QPersistentModelIndex a = Row(folder);
        QVERIFY(d->Dir->isExpanded(a));
        QStringList children;
        QTRY_COMPARE(d->Model()->rowCount(d->Model()->IndexOf(folder)), 2);
        for (int row = 0; row < d->Model()->rowCount(a); ++row)
            children << d->Model()->index(row, 0, a).data().toString();
        children.sort();
        QCOMPARE(children, QStringList({"b", "link  \u2192 " + Folder("c")}));
        // The volume's own folder is the tree's one top item.
        QCOMPARE(d->Model()->rowCount(d->Dir->rootIndex()), 1);
        QCOMPARE(d->Model()->index(0, 0, d->Dir->rootIndex()).data().toString(), drive);
        d->hide();
    }

    void aFolderThatCannotBeReadChangesNothing()
    {
        QCOMPARE(d->SetStartPlace(DriveOfPath(Folder("a")), Folder("a")), 0);
        QCOMPARE(d->SetStartPlace(DriveOfPath(Folder("a")), Folder("gone")), ENOENT);
        QCOMPARE(d->SetStartPlace(DriveOfPath(Folder("a")), Folder("a/file.txt")), ENOTDIR);
        QCOMPARE(d->DirPath(), Folder("a"));
    }

    void doubleClickOrEnterOpensAFolder()
    {
        QCOMPARE(d->SetStartPlace(DriveOfPath(Folder("a")), Folder("a")), 0);
        d->show();
        const QPersistentModelIndex b = Row(Folder("a/b"));
        // A click only marks the row; the open folder stays.
        QTest::mouseClick(d->Dir->viewport(), Qt::LeftButton, {}, d->Dir->visualRect(b).center());
        QCOMPARE(d->DirPath(), Folder("a"));
        QTest::mouseDClick(d->Dir->viewport(), Qt::LeftButton, {}, d->Dir->visualRect(b).center());
        QCOMPARE(d->DirPath(), Folder("a/b"));
        QCOMPARE(d->lblDirPath->text(), Folder("a/b"));
        QVERIFY(d->Model()->data(b, Qt::FontRole).value<QFont>().bold());

        d->Dir->setCurrentIndex(Row(Folder("a/link")));
        d->Dir->setFocus();
        QTest::keyClick(d->Dir, Qt::Key_Return);
        QCOMPARE(d->DirPath(), Folder("a/link"));
        QVERIFY(d->isVisible());
        d->hide();
    }

    void aVolumeThatCannotBeReadIsNotShown()
    {
        const QString drive = DriveOfPath(Folder("a"));
        QCOMPARE(d->SetStartPlace(drive, Folder("a")), 0);
        d->show();
        const QString gone = Folder("unmounted");
        d->Drive->addItem(gone, gone);
        ScriptedUser user;
        user.expectMessage("No such file or directory", "Error", MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK);
        d->Drive->setCurrentIndex(d->Drive->count() - 1);
        emit d->Drive->activated(d->Drive->count() - 1);
        QVERIFY(user.verify());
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
        QTest::newRow("Escape") << "" << false;
    }
    void acceptCancelEscape()
    {
        QFETCH(QString, way);
        QFETCH(bool, accepted);
        QCOMPARE(d->SetStartPlace(DriveOfPath(Folder("a")), Folder("a")), 0);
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

QTEST_MAIN(frmSpecifyDirectoryTest)
#include "frmSpecifyDirectory_test.moc"
