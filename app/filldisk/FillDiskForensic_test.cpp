// The whole procedure on real file systems: files full of a unique marker
// are written to a loop-mounted image and deleted with a plain delete; Fill
// disk (the command with its real system, messages scripted) fills the free
// space with a dummy file, and the engine purges the dummy file as the
// program would. Afterwards the raw image must hold no marker and the free
// space must be back. The control leaves out the fill: there the deleted
// content is still found, which shows that the search can see it. Needs
// root; says so and skips otherwise. Every path unmounts and detaches.
#include "filldisk/FillDisk.h"
#include "filldisk/frmSpecifyDrive.h"
#include "run/PurgeOneFile.h"
#include "ui/testing/ScriptedUser.h"
#include "util/FileProc.h"

#include "loop_image.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <random>
#include <unistd.h>

namespace {

constexpr qint64 kMarkerFileSizes[] = {200123, (1 << 20) + 7, 5000, 65536, 3 * (1 << 20) + 100};

QString NewMarker(const QString &fs)
{
    std::random_device random;
    return QStringLiteral("<QNFILL %1 %2%3>").arg(fs).arg(random(), 8, 16, QLatin1Char('0')).arg(random(), 8, 16, QLatin1Char('0'));
}

bool WriteMarkerFile(const QString &path, const QByteArray &marker, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray content = marker.repeated(size / marker.size() + 1).left(size);
    return file.write(content) == size && file.flush() && ::fsync(file.handle()) == 0;
}

} // namespace

class FillDiskForensicTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void deletedContentIsGoneAfterFillAndPurge_data()
    {
        QTest::addColumn<QString>("fs");
        QTest::addColumn<bool>("fill");
        QTest::newRow("ext4") << "ext4" << true;
        QTest::newRow("ext4 control, no fill") << "ext4" << false;
        QTest::newRow("xfs") << "xfs" << true;
        QTest::newRow("xfs control, no fill") << "xfs" << false;
    }

    void deletedContentIsGoneAfterFillAndPurge()
    {
        QFETCH(QString, fs);
        QFETCH(bool, fill);
        if (::geteuid() != 0)
            QSKIP("loop mounts need root; run the tests as root to check a fill on a real file system");

        QTemporaryDir scratch(QDir::tempPath() + "/quillon-fill-XXXXXX");
        QVERIFY(scratch.isValid());
        const std::string image = QFile::encodeName(scratch.filePath("fs.img")).toStdString();
        const QString mountPoint = scratch.filePath("mnt");
        QVERIFY(QDir().mkpath(mountPoint));

        using namespace purgelib::testing;
        const step_result made = make_filesystem_image(fs.toStdString(), image);
        if (made.unavailable)
            QSKIP(made.message.c_str());
        QVERIFY2(made.ok, made.message.c_str());
        loop_device loop;
        const step_result attached = loop.attach(image);
        if (attached.unavailable)
            QSKIP(("loop mounts are impossible here: " + attached.message).c_str());
        QVERIFY2(attached.ok, attached.message.c_str());
        mount_point mounted;
        const step_result mountedResult = mounted.mount(loop.path(), QFile::encodeName(mountPoint).toStdString(),
                                                        fs.toStdString());
        if (mountedResult.unavailable)
            QSKIP(mountedResult.message.c_str());
        QVERIFY2(mountedResult.ok, mountedResult.message.c_str());

        // Written, flushed, and then deleted as any program deletes a file.
        const QByteArray marker = NewMarker(fs).toLatin1();
        for (size_t i = 0; i < std::size(kMarkerFileSizes); ++i) {
            const QString path = mountPoint + "/deleted" + QString::number(i);
            QVERIFY(WriteMarkerFile(path, marker, kMarkerFileSizes[i]));
            QVERIFY(QFile::remove(path));
        }
        ::sync();

        if (fill) {
            const qint64 freeBefore = AvailableSpaceOf(mountPoint);
            QVERIFY(freeBefore >= 1024);
            FillDiskSystem system = RealFillDiskSystem();
            // Read once, here, so the question can be scripted word for word.
            system.availableSpaceOf = [freeBefore](const QString &) { return freeBefore; };
            QWidget parent;
            FillDisk command(&parent, system);
            ScriptedUser user;
            user.expectMessage("Do you wish to fill a disk with a dummy file\r\n"
                               "(e.g., in preparation for purging all data on the disk)?",
                               "Fill disk", MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
            QString preselected;
            user.onModal("frmSpecifyDrive", [&](QDialog *d) {
                preselected = static_cast<frmSpecifyDrive *>(d)->SelectedDrive();
                ScriptedUser::click(d, "cmdAccept");
            });
            user.expectMessage("Drive " + mountPoint + " has " + QLocale().toString(freeBefore)
                                   + " bytes free.\r\n"
                                     "A dummy file will now be written to fill this space.\r\n"
                                     "This operation cannot be interrupted.\r\n"
                                     "Do you wish to proceed?",
                               "Fill disk", MsgIcon::None, MsgButtons::YesNoCancel, MsgAnswer::Yes);
            user.expectMessage("To purge the whole disk specify the folder as " + mountPoint + "/\r\n"
                               "specify all files ('*.*') and set Subfolders to 'Yes' if there are any.",
                               "Fill disk", MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
            FillDiskHost host;
            host.strFolderRow = mountPoint + "/";
            host.strDirpath = mountPoint + "/";
            command.Command(host);
            QVERIFY(user.verify());
            QCOMPARE(preselected, mountPoint);

            const QString dummy = mountPoint + "/dummy1";
            QVERIFY(QFileInfo(dummy).size() >= freeBefore - 4096);
            QVERIFY2(AvailableSpaceOf(mountPoint) < 4096, qPrintable(QString::number(AvailableSpaceOf(mountPoint))));

            int code = 0;
            PurgeFailure failure;
            QVERIFY2(PurgeOneFile(dummy, 0, 1, true, false, true, code, {}, &failure),
                     qPrintable(QString::number(code) + " " + failure.text));
            QVERIFY(!QFileInfo::exists(dummy));
            ::sync();
            // Some file systems hand freed blocks back in the background.
            QTRY_VERIFY2_WITH_TIMEOUT(AvailableSpaceOf(mountPoint) >= freeBefore,
                                      qPrintable(QString::number(AvailableSpaceOf(mountPoint)) + " < "
                                                 + QString::number(freeBefore)),
                                      10000);
        }

        QVERIFY(mounted.unmount());
        loop.detach();
        const std::string needle = marker.toStdString();
        const qint64 found = count_markers(image, {needle})[needle];
        if (fill)
            QCOMPARE(found, qint64(0));
        else
            QVERIFY2(found > 0, "the deleted content should still be on the image without a fill");
    }
};

QTEST_MAIN(FillDiskForensicTest)
#include "FillDiskForensic_test.moc"
