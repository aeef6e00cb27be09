// Which storage lines a purge's report gets, and before which file: a walk
// over folders of a temporary tree that a stand-in mount table calls a
// btrfs volume, an SSD and a rotational disk, with file flags given per path.
#include "platform/StorageSentences.h"
#include "platform/testing/FakeSystemTree.h"
#include "run/StorageNotes.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <linux/fs.h>

namespace {

// The mount table writes a space, tab, newline or backslash as \ooo.
QByteArray MountTablePath(const QString &path)
{
    QByteArray out;
    for (const char c : QFile::encodeName(path)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
            out += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
        else
            out += c;
    }
    return out;
}

} // namespace

class StorageNotesTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    FakeSystemTree tree;
    QHash<QString, quint32> flags;
    QString root, btr, ssd, hdd, odd;

    StorageFacts Facts()
    {
        StorageFacts facts;
        facts.procRoot = tree.procRoot();
        facts.sysRoot = tree.sysRoot();
        facts.inodeFlags = [this](const QString &path) -> std::optional<quint32> {
            if (!flags.contains(path))
                return std::nullopt;
            return flags.value(path);
        };
        return facts;
    }

private slots:
    void initTestCase()
    {
        root = QFileInfo(tmp.path()).canonicalFilePath();
        btr = root + "/btr";
        ssd = root + "/ssd";
        hdd = root + "/hdd";
        odd = root + "/odd\nname";
        for (const QString &folder : {btr + "/sub", ssd, hdd, odd})
            QVERIFY(QDir().mkpath(folder));
        QFile file(btr + "/nocow.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        tree.mountInfo("30 1 0:90 / " + MountTablePath(btr) + " rw - btrfs /dev/sdq1 rw\n"
                       "31 1 259:1 / " + MountTablePath(ssd) + " rw - ext4 /dev/nvme0n1p1 rw\n"
                       "32 1 8:1 / " + MountTablePath(hdd) + " rw - ext4 /dev/sda1 rw\n"
                       "33 1 0:91 / " + MountTablePath(odd) + " rw - btrfs /dev/sdq2 rw\n");
        tree.disk("pci0/nvme/nvme0/nvme0n1", "259:0", "0");
        tree.attribute("pci0/nvme/nvme0/nvme0n1", "queue/rotational", "0");
        tree.partition("pci0/nvme/nvme0/nvme0n1", "nvme0n1p1", "259:1");
        tree.disk("pci0/ata1/host0/target0/block/sda", "8:0", "0");
        tree.attribute("pci0/ata1/host0/target0/block/sda", "queue/rotational", "1");
        tree.partition("pci0/ata1/host0/target0/block/sda", "sda1", "8:1");
        flags = {{btr + "/nocow.txt", FS_NOCOW_FL}, {btr + "/a.txt", 0}, {btr, 0}};
    }

    void eachReasonOncePerVolume()
    {
        const QString cow = StorageSentence({StorageReason::CopyOnWrite, "btrfs"});
        const QString flash = StorageSentence({StorageReason::Flash, QString()});
        struct Step {
            QString folder, name;
            QStringList lines;
        };
        const QList<Step> walk = {
            {btr + '/', "nocow.txt", {}},   // written in place: nothing to tell yet
            {btr + '/', "a.txt", {"Note on " + btr + ": " + cow}},
            {btr + '/', "b.txt", {}},
            {btr + "/sub/", "c.txt", {}},   // the same volume
            {ssd + '/', "d", {"Note on " + ssd + ": " + flash}},
            {hdd + '/', "e", {}},
            {btr + '/', "f", {}},
            {odd + '/', "g", {"Note on " + root + "/odd\\012name: " + cow}},
        };
        StorageNotes notes(Facts());
        for (const Step &step : walk)
            QCOMPARE(notes.LinesBefore(step.folder, step.name), step.lines);
        // A new run tells again.
        StorageNotes nextRun(Facts());
        QCOMPARE(nextRun.LinesBefore(btr + '/', "a.txt").size(), 1);
        QVERIFY(StorageNotes(StorageFacts::None()).LinesBefore(btr + '/', "a.txt").isEmpty());
    }

    void confirmationAsksAboutTheTarget_data()
    {
        QTest::addColumn<QString>("filespec");
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<bool>("told");
        QTest::newRow("the No_COW file itself") << "nocow.txt" << false << false;
        QTest::newRow("a pattern: the folder") << "*.txt" << false << true;
        QTest::newRow("the name in all subfolders: the folder") << "nocow.txt" << true << true;
        QTest::newRow("a file not there: the folder") << "gone.txt" << false << true;
    }
    void confirmationAsksAboutTheTarget()
    {
        QFETCH(QString, filespec);
        QFETCH(bool, subfolders);
        QFETCH(bool, told);
        const QStringList expected{StorageSentence({StorageReason::CopyOnWrite, "btrfs"})};
        QCOMPARE(PurgeTargetNotes(btr + '/', filespec, subfolders, Facts()), told ? expected : QStringList());
    }
};

QTEST_GUILESS_MAIN(StorageNotesTest)
#include "StorageNotes_test.moc"
