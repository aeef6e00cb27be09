// The setup file format: what the writer produces, what the reader makes of
// good and damaged files, and that a failed save leaves the old file alone.
#include "main/SetupFile.h"
#include "platform/NameBytes.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Builds a setup in the order of the file's lines, except that the version comes last so it can be
// left out. Nothing is range-checked.
SetupValues Values(qint64 sub, qint64 confirm, const QString &dir, const QString &filespec,
                   qint64 type, qint64 passes, const QString &version = QStringLiteral("2.30"))
{
    SetupValues v;
    v.strVersion = version;
    v.intSubfoldersCode = sub;
    v.intConfirmFilesCode = confirm;
    v.strDirpath = dir;
    v.strFilespec = filespec;
    v.intPurgeType = type;
    v.intNumPasses = passes;
    return v;
}

SetupLoad ReadBytes(const QByteArray &bytes)
{
    // QBuffer works on an array it does not own and cannot take a const one. The copy is declared
    // first so that it outlives the buffer.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ReadSetup(buffer);
}

// Opened without text mode, so CR LF pairs stay visible to the comparisons. A file that cannot be
// opened reads as an empty array.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

// Lets SetupValues travel through the test table as a column and back out through QFETCH.
Q_DECLARE_METATYPE(SetupValues)

class SetupFileTest : public QObject {
    Q_OBJECT

private slots:
    void writesSevenCrLfLines()
    {
        const QByteArray bytes =
            FormatSetupFile(Values(1, 0, QStringLiteral("/home/ann/data/"), QStringLiteral("*.txt"), 1, 6));
        QCOMPARE(bytes, QByteArray("2.30\r\n1\r\n0\r\n/home/ann/data/\r\n*.txt\r\n1\r\n6\r\n"));
    }

    // Each row has to stay within the applicable ranges, or the reader would return the fallback
    // values instead. Together the rows reach both ends: types 0 and 2, passes 1 and 9.
    void roundTrips_data()
    {
        QTest::addColumn<SetupValues>("values");
        QTest::newRow("plain") << Values(1, 0, "/home/ann/data/", "*.txt", 1, 6);
        QTest::newRow("empty target") << Values(0, 1, "", "", 2, 3);
        // Blanks around a name belong to it: the reader trims the number lines only.
        QTest::newRow("comma and blanks") << Values(0, 0, "/tmp/a, b/", " x,y.doc ", 0, 9);
        QTest::newRow("case and UTF-8") << Values(1, 1, "/home/ann/Übung/Été/", "Ä*.TXT", 2, 1);
        // C9 and E9 stand here without the continuation bytes UTF-8 demands, so the names survive
        // only if NameText and NameBytes carry raw bytes both ways.
        QTest::newRow("names not UTF-8") << Values(0, 0, NameText("/old/\xC9t\xE9/"), NameText("caf\xE9.txt"), 0, 1);
    }
    void roundTrips()
    {
        QFETCH(SetupValues, values);
        const SetupLoad load = ReadBytes(FormatSetupFile(values));
        QVERIFY(load.blnDone);
        QCOMPARE(load.values, values);
    }

    // Rows fall into three groups: file values with done true, fallback with done true (read but
    // not applicable), and fallback with done false (not readable as seven lines).
    void readsDamagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fileValues");  // else the fallback values
        QTest::addColumn<bool>("done");

        // Type 1, 6 passes and subfolders code 1 all differ from the fallback's 2, 3 and 0, so the
        // two outcomes cannot be confused.
        const QByteArray good = "2.30\r\n1\r\n0\r\n/data/\r\n*.txt\r\n1\r\n6\r\n";
        QTest::newRow("CR LF") << good << true << true;
        QTest::newRow("LF only") << QByteArray(good).replace("\r\n", "\n") << true << true;
        QTest::newRow("mixed line ends") << QByteArray("2.30\n1\r\n0\n/data/\r\n*.txt\n1\r\n6") << true << true;
        // Drops the last CR LF. A line without LF is accepted only where the device ends.
        QTest::newRow("no end after line 7") << good.chopped(2) << true << true;
        QTest::newRow("lines after the seventh") << good + "junk\r\n\x01\x02\r\n" << true << true;
        QTest::newRow("numbers with blanks")
            << QByteArray("2.30\r\n  1 \r\n\t0\t\r\n/data/\r\n*.txt\r\n 1\r\n6  \r\n") << true << true;

        QTest::newRow("2 in line 2") << QByteArray(good).replace("\r\n1\r\n0\r\n", "\r\n2\r\n0\r\n") << false << true;
        QTest::newRow("-1 in line 3") << QByteArray(good).replace("\r\n1\r\n0\r\n", "\r\n1\r\n-1\r\n") << false << true;
        QTest::newRow("3 in line 6") << QByteArray(good).replace("\r\n1\r\n6\r\n", "\r\n3\r\n6\r\n") << false << true;
        QTest::newRow("0 in line 7") << QByteArray(good).replace("\r\n1\r\n6\r\n", "\r\n1\r\n0\r\n") << false << true;
        // With the row before, this brackets the allowed 1 to 9 from both sides.
        QTest::newRow("10 in line 7") << QByteArray(good).replace("\r\n1\r\n6\r\n", "\r\n1\r\n10\r\n") << false << true;

        QTest::newRow("empty file") << QByteArray() << false << false;
        QTest::newRow("five lines") << QByteArray("2.30\r\n1\r\n0\r\n/data/\r\n*.txt\r\n") << false << false;
        QTest::newRow("six lines") << QByteArray("2.30\r\n1\r\n0\r\n/data/\r\n*.txt\r\n1\r\n") << false << false;
        // Cuts "6" and its CR LF, then adds two empty lines. The seventh line exists but holds no
        // number, unlike the six-line row where it is missing.
        QTest::newRow("empty line 7") << good.chopped(3) + "\r\n\r\n" << false << false;
        QTest::newRow("word for a number") << QByteArray(good).replace("\r\n1\r\n6\r\n", "\r\none\r\n6\r\n") << false << false;
        QTest::newRow("two numbers on a line") << QByteArray(good).replace("\r\n1\r\n0\r\n", "\r\n1 1\r\n0\r\n") << false << false;
        QTest::newRow("fraction") << QByteArray(good).replace("\r\n1\r\n6\r\n", "\r\n1\r\n1.5\r\n") << false << false;
        // Twenty digits exceed the largest 64-bit value, 9223372036854775807; the conversion must
        // fail and not wrap around.
        QTest::newRow("number beyond 64 bits")
            << QByteArray(good).replace("\r\n1\r\n6\r\n", "\r\n1\r\n99999999999999999999\r\n") << false << false;
        QTest::newRow("CR-only line ends") << QByteArray(good).replace("\r\n", "\r") << false << false;

        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary += char((i * 131 + 7) % 256);
        QTest::newRow("binary bytes") << binary << false << false;
        // Z is a placeholder, swapped for a zero byte afterwards, because a zero byte in the
        // literal would end the array there.
        QTest::newRow("binary in the text lines")
            << QByteArray("\xff\xfeZv\r\n1\r\n0\r\n/daZta\xc3/\r\n\x80\x81*\r\n1\r\n6\r\n").replace('Z', '\0')
            << true << true;

        const QByteArray tenMegabytes(10 * 1024 * 1024, 'a');
        // NextLine asks for at most 65,536 + 16 = 65,552 bytes. It gets that many without an LF,
        // sees that the device goes on, and gives up without loading the rest.
        QTest::newRow("10 MB folder line") << QByteArray(good).replace("/data/", tenMegabytes) << false << false;
        QTest::newRow("10 MB line 1") << tenMegabytes + good.mid(4) << false << false;
        // Comes after the seventh line and is never read, so its length does not matter.
        QTest::newRow("10 MB last line, no line end") << good + tenMegabytes << true << true;
        const QByteArray longest(kMaxSetupLineBytes, 'b');
        QTest::newRow("longest line allowed") << QByteArray(good).replace("/data/", longest) << true << true;
        // 65,537 bytes plus CR LF still fit into one read, so here the size check after cutting
        // the line end refuses it, not the missing LF.
        QTest::newRow("one byte too long")
            << QByteArray(good).replace("/data/", longest + "b") << false << false;
    }
    void readsDamagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fileValues);
        QFETCH(bool, done);
        const SetupLoad load = ReadBytes(bytes);
        QCOMPARE(load.blnDone, done);
        if (fileValues) {
            QVERIFY(load.values != FallbackSetupValues());
            QCOMPARE(load.values.intSubfoldersCode, qint64(1));
            QCOMPARE(load.values.intConfirmFilesCode, qint64(0));
            QCOMPARE(load.values.intPurgeType, qint64(1));
            QCOMPARE(load.values.intNumPasses, qint64(6));
        } else {
            QCOMPARE(load.values, FallbackSetupValues());
        }
    }

    void fallbackIsTypeThreeThreeTimes()
    {
        // Types count from 0, so the third one is stored as 2. The fallback's version is empty,
        // unlike the 2.30 that Values fills in by default.
        QCOMPARE(FallbackSetupValues(), Values(0, 0, "", "", 2, 3, ""));
    }

    void readsOnlyRegularFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString good = dir.filePath("good.qns");
        QVERIFY(WriteSetupFile(good, Values(1, 1, "/x/", "a.b", 0, 2)));
        QCOMPARE(ReadSetupFile(good).values, Values(1, 1, "/x/", "a.b", 0, 2));

        const QString link = dir.filePath("link.qns");
        // The regular-file check follows links, so a link to a setup file loads like the file
        // itself.
        QVERIFY(QFile::link(good, link));
        QVERIFY(ReadSetupFile(link).blnDone);

        const QString fifo = dir.filePath("fifo.qns");
        // Opening a FIFO that has no writer blocks. If the reader dropped its regular-file check,
        // this test would hang rather than fail.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString &path : {dir.filePath("missing.qns"), dir.path(), fifo}) {
            const SetupLoad load = ReadSetupFile(path);
            QVERIFY2(!load.blnDone, qPrintable(path));
            QCOMPARE(load.values, FallbackSetupValues());
        }
    }

    void writeReplacesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("op.qns");
        QVERIFY(WriteSetupFile(path, Values(1, 1, "/long/folder/name/", "*.*", 2, 9)));
        // Shorter than the first setup, so any tail left over from the old content would show in
        // the comparison.
        QVERIFY(WriteSetupFile(path, Values(0, 0, "/a/", "", 0, 1)));
        QCOMPARE(ReadAll(path), QByteArray("2.30\r\n0\r\n0\r\n/a/\r\n\r\n0\r\n1\r\n"));
    }

    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("op.qns");
        const SetupValues old = Values(1, 0, "/data/", "*.txt", 1, 6);
        QVERIFY(WriteSetupFile(path, old));
        const QByteArray before = ReadAll(path);

        // A line break inside a text would shift every later line.
        QVERIFY(!WriteSetupFile(path, Values(1, 0, "/da\nta/", "*.txt", 1, 6)));
        QVERIFY(!WriteSetupFile(path, Values(1, 0, "/data/", "a\r.txt", 1, 6)));
        QCOMPARE(ReadAll(path), before);

        // The disk refuses the write part-way: the file size limit stands in
        // for a full disk, which a test cannot make without mounting.
        std::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write beyond the limit returns an error instead of ending the
        // test process.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit tiny = saved;
        tiny.rlim_cur = 10;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        const bool written = WriteSetupFile(path, Values(0, 1, "/a/much/longer/folder/", "*.doc", 2, 9));
        // Restored before the checks, because a failing QVERIFY leaves the function at once and
        // the limit would then hit whatever is written later.
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(!written);
        QCOMPARE(ReadAll(path), before);
        // Hidden files are listed too, so that a temporary file left behind by the failed save
        // would be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"op.qns"});

        QVERIFY(!WriteSetupFile(dir.filePath("no/such/folder/op.qns"), old));
        QVERIFY(!WriteSetupFile(QString(), old));
    }

    void nextRunFileFollowsXdgConfigHome()
    {
        QTemporaryDir dir;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        QCOMPARE(NextRunSetupPath(), dir.path() + "/quillon/qn.usr");
        // The path is looked up anew on each call, so the change takes effect within the same
        // process and the default ~/.config applies.
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(NextRunSetupPath(), QDir::homePath() + "/.config/quillon/qn.usr");
    }
};

QTEST_MAIN(SetupFileTest)
#include "SetupFile_test.moc"
