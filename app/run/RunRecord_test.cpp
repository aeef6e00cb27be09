// The record of a purge on a real temporary tree with the real engine: it
// holds every file the walk met with its outcome, in walk order, keeps a
// name that is not UTF-8 through the JSON, fits the schema that docs/
// publishes. Also the places a record may not be written, and the schema
// check itself. The PDF has its own test beside the report window.
#include "run/PurgeEngine.h"
#include "run/RecordPlace.h"
#include "run/Run.h"
#include "run/RunRecord.h"
#include "run/RunRecordJson.h"
#include "run/testing/EnglishEngine.h"
#include "run/testing/RecordSchema.h"
#include "run/testing/RecordedRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A text that does not parse gives a warning and an empty object, so the caller's checks find
// their members missing.
QJsonObject Parsed(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << error.errorString();
    return document.object();
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once for each row.
class RunRecordTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the tests, and if it fails Qt Test skips them all. An empty text from
    // BindEngineInEnglish means success; the reasons compared below are English sentences.
    void initTestCase()
    {
        const QString failure = BindEngineInEnglish();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void holdsEveryFileWithItsOutcome_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("purged files deleted") << false;
        QTest::newRow("purged files kept") << true;
    }
    // Purges a small tree with files that can be purged and files that must be left alone, then
    // checks the record after a trip through its JSON text. The row decides whether purged files
    // are deleted or kept.
    void holdsEveryFileWithItsOutcome()
    {
        QFETCH(bool, keep);
        QTemporaryDir dir;
        // Bytes, not QString, so that a name which is not UTF-8 can be appended and compared
        // unchanged.
        const QByteArray root = QFile::encodeName(dir.path()) + '/';
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/sub")));
        WriteFileWithMode(root + "a.txt", QByteArray(1000, 'a'));
        // The hex escape ends at the dot, as that is no hex digit; a letter from a to f there
        // would become part of it.
        WriteFileWithMode(root + "caf\xe9.txt", QByteArray(20, 'c'));                 // Latin-1, not UTF-8
        WriteFileWithMode(root + "ro.txt", "read-only", 0444);
        WriteFileWithMode(root + "setup.exe", "sensitive");
        WriteFileWithMode(root + "sub/b.txt", QByteArray(5000, 'b'));
        WriteFileWithMode(root + "sub/twice.txt", "two names");
        // A second name for the same file. Both names then have a link count of 2, so both are
        // expected to be refused with "1 other name".
        QCOMPARE(::link(root + "sub/twice.txt", root + "sub/other.name"), 0);

        RunRecord record;
        RecordingHost host(record);   // read-only: No; sensitive extension: No
        const RunRequest request = RecordedPurgeRequest(dir.path(), keep);
        record.Begin(request);
        // Declared outside the block because the Run is gone when End needs its result.
        RunResult result;
        {
            Run run(request, host);
            run.ProcessFiles();
            result = run.Result();
        }
        record.End(result);

        // Goes through the text and back, so the rendering is tested along with the tree.
        const QJsonObject json = Parsed(RunRecordJsonText(record.Data()));
        const QStringList violations = SchemaViolations(json, RunRecordSchema());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));

        // Every file met, in the order of the report, each with its outcome.
        const QString purged = keep ? QStringLiteral("overwritten, kept") : QStringLiteral("purged");
        struct Expected {
            QByteArray path;
            QString outcome;
            // Compared for the overwritten files only; the sizes given for the others are not
            // checked.
            QJsonValue size;
            QJsonValue passes;
            QString reason;
        };
        // The order counts, since the files are compared by position: first those of the start
        // folder, then those of sub. Seven are met, three of them overwritten and four left alone.
        const QList<Expected> expected = {
            {root + "a.txt", purged, 1000, 2, QString()},
            {root + "caf\xe9.txt", purged, 20, 2, QString()},
            {root + "ro.txt", "not purged", 9, 0, "file is read-only, not purged. (Perhaps file is in use by another program.)"},
            {root + "setup.exe", "not purged", QJsonValue::Null, 0, "\"exe\" files are not purged."},
            {root + "sub/b.txt", purged, 5000, 2, QString()},
            {root + "sub/other.name", "not purged", 9, 0, "has 1 other name (hard link), not purged."},
            {root + "sub/twice.txt", "not purged", 9, 0, "has 1 other name (hard link), not purged."},
        };
        const QJsonArray files = json.value("files").toArray();
        QCOMPARE(files.size(), expected.size());
        QCOMPARE(json.value("summary").toObject().value("files_met").toInteger(), qint64(expected.size()));
        // Three in both rows: files overwritten and kept count as purged too.
        QCOMPARE(json.value("summary").toObject().value("files_purged").toInteger(), qint64(3));
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QJsonObject file = files.at(i).toObject();
            const Expected &e = expected.at(i);
            QCOMPARE(RecordPathBytes(file, "path"), e.path);   // the bytes, also of the Latin-1 name
            QCOMPARE(file.value("outcome").toString(), e.outcome);
            QCOMPARE(file.value("passes_done"), e.passes);
            // What was overwritten was read back; nothing else was.
            QCOMPARE(file.value("verification").toString(),
                     e.outcome == QLatin1String("not purged") ? QStringLiteral("not done") : QStringLiteral("verified"));
            // Asked of every file that reached the engine; none here shares blocks.
            if (e.outcome == QLatin1String("not purged"))
                QVERIFY(file.value("shared_blocks").isNull());
            else
                QCOMPARE(file.value("shared_blocks"), QJsonValue(false));
            // A null reason reads as an empty string through toString(), which is what the
            // overwritten files expect.
            QCOMPARE(file.value("reason").toString(), e.reason);
            // The default of -1 makes a null or missing volume fail here, where a plain
            // toInteger() would turn it into 0 and pass.
            QCOMPARE(file.value("volume").toInteger(-1), qint64(0));
            if (e.outcome != QLatin1String("not purged")) {
                QCOMPARE(file.value("size"), e.size);
                // The same default: a missing code must not pass for the 0 of success.
                QCOMPARE(file.value("engine_code").toInteger(-1), qint64(0));
            } else {
                // Each was left alone before any engine call, the read-only
                // file too: there is no engine code to tell.
                QVERIFY(file.value("engine_code").isNull());
            }
        }
        // Only the name that is not UTF-8 needs its bytes written out.
        QVERIFY(files.at(1).toObject().contains("path_bytes_base64"));
        QVERIFY(!files.at(0).toObject().contains("path_bytes_base64"));
        // The text holds a backslash, an x, an E and a 9, four characters that stand for the one
        // byte. The doubled backslash is for the C++ literal.
        QCOMPARE(files.at(1).toObject().value("path").toString(), dir.path() + QStringLiteral("/caf\\xE9.txt"));

        // The method, its class, the volume the files lay on.
        const QJsonObject method = json.value("method").toObject();
        // The user's number: 2 is the stored type 1, alternate bit patterns. Its 2 passes count as
        // 8 overwrites, 4 for each pass.
        QCOMPARE(method.value("purge_type").toInt(), 2);
        QCOMPARE(method.value("passes").toInt(), 2);
        QCOMPARE(method.value("overwrites").toInt(), 8);
        QCOMPARE(method.value("delete_files").toBool(), !keep);
        QCOMPARE(method.value("class").toString(), QStringLiteral("Clear"));
        QCOMPARE(method.value("verification").toBool(), true);
        const QJsonArray volumes = json.value("volumes").toArray();
        // All the files lie on one file system, so VolumeIndex must find the recorded volume again
        // instead of adding it for each file.
        QCOMPARE(volumes.size(), 1);
        // The mount point may be "/" or a longer path, depending on where the temporary folder
        // lies, so it is checked as a prefix of the tree.
        const QByteArray mountPoint = RecordPathBytes(volumes.at(0).toObject(), "mount_point");
        QVERIFY2(root.startsWith(mountPoint), mountPoint.constData());
        // Nothing here calls SetTrim, so the volume keeps the state it was recorded with.
        QCOMPARE(volumes.at(0).toObject().value("trim").toObject().value("result").toString(),
                 QStringLiteral("not done"));
        QCOMPARE(json.value("tool").toObject().value("engine_version").toString(),
                 QStringLiteral(QUILLON_VERSION_TEXT));
        // Comparing as text works while both times have the same offset, because the fields run
        // from year to second. Equal is allowed: a short run can start and end in the same second.
        QVERIFY(json.value("start").toString() <= json.value("end").toString());

        // What deleting the purged files means on the disk.
        struct stat st;
        // lstat gives 0 while the name exists, so a.txt must be there exactly when keep is set.
        QCOMPARE(::lstat(root + "a.txt", &st) == 0, keep);
        // The read-only file was refused and must still be there in both rows.
        QCOMPARE(::lstat(root + "ro.txt", &st), 0);
        // A name that is not UTF-8 is beyond QTemporaryDir's cleaning.
        std::filesystem::remove_all(root.toStdString());
    }

    void writtenInFullOrNotAtAll()
    {
        QTemporaryDir dir;
        RunRecord record;
        record.Begin(RecordedPurgeRequest(dir.path(), false));
        // A record without any files must fit the schema too, with empty files and volumes arrays.
        record.End(RunResult());
        QString error;
        const QString path = dir.path() + QStringLiteral("/record.json");
        QVERIFY(WriteRunRecordJson(record.Data(), path, &error));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(SchemaViolations(Parsed(written.readAll()), RunRecordSchema()).isEmpty());
        // Into a folder that is not there: nothing, and the reason.
        QVERIFY(!WriteRunRecordJson(record.Data(), dir.path() + QStringLiteral("/none/record.json"), &error));
        QVERIFY(!error.isEmpty());
        // Hidden files are listed as well, so a temporary file left behind by either write would
        // show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"record.json"});
    }

    // The rows come in pairs that differ in one point, such as subfolders on or off, so that a
    // refusal can be put down to that point.
    void neverInsideTheTarget_data()
    {
        QTest::addColumn<QString>("record");      // relative to the tree
        QTest::addColumn<QString>("filespec");
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<QString>("refusal");     // a part of it; empty: allowed
        // Refused although r.json does not match "*.txt": with a wildcard the whole start folder
        // is closed to the record.
        QTest::newRow("in the start folder") << "target/r.json" << "*.txt" << false << "inside the purge's target";
        QTest::newRow("below it, with subfolders") << "target/sub/r.json" << "*.*" << true << "inside";
        QTest::newRow("below it, without subfolders") << "target/sub/r.json" << "*.*" << false << "";
        // The path does not start with the target's, yet it leads there; comparing the texts of
        // the paths would miss it.
        QTest::newRow("through a link to the target") << "link/r.json" << "*.*" << false << "inside";
        QTest::newRow("below a link into it") << "sublink/r.json" << "*.*" << true << "inside";
        QTest::newRow("beside the target") << "elsewhere/r.json" << "*.*" << true << "";
        // With a plain name as the file specification that one file is refused. The next row shows
        // that another name beside it is allowed.
        QTest::newRow("the one file purged") << "target/one.txt" << "one.txt" << false << "inside";
        QTest::newRow("beside the one file purged") << "target/r.json" << "one.txt" << false << "";
        QTest::newRow("a folder that is not there") << "none/r.json" << "*.*" << false << "cannot be reached";
        QTest::newRow("a folder") << "elsewhere" << "*.*" << false << "not a regular file";
    }
    void neverInsideTheTarget()
    {
        QFETCH(QString, record);
        QFETCH(QString, filespec);
        QFETCH(bool, subfolders);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(root + "target/sub"));
        QVERIFY(QDir().mkpath(root + "elsewhere"));
        WriteFileWithMode(QFile::encodeName(root + "target/one.txt"), "one");
        // QFile::link makes symbolic links here: link leads to the target itself, sublink to the
        // folder sub inside it.
        QVERIFY(QFile::link(root + "target", root + "link"));
        QVERIFY(QFile::link(root + "target/sub", root + "sublink"));
        RunRequest request = RecordedPurgeRequest(root + "target/", false);
        request.strFilespec = filespec;
        request.blnSubdirectories = subfolders;
        // RecordPlaceRefusal returns the reason as a sentence, or an empty text if the record may
        // be written there.
        const QString said = RecordPlaceRefusal(root + record, request);
        if (refusal.isEmpty())
            QCOMPARE(said, QString());
        else
            QVERIFY2(said.contains(refusal), qPrintable(said));
    }

    // The check itself: a record that breaks the schema is caught.
    void schemaCatchesABrokenRecord_data()
    {
        QTest::addColumn<QString>("member");    // a path of members, "/"-separated
        QTest::addColumn<QJsonValue>("value");  // Undefined: removed
        QTest::addColumn<QString>("violation");
        // Undefined cannot occur inside JSON, so it can serve as the sign to remove the member
        // instead of setting it.
        QTest::newRow("no files") << "files" << QJsonValue(QJsonValue::Undefined) << "/: lacks files";
        // The 0 in the path is an array index: it picks the first file, then that file's size.
        QTest::newRow("a size in words") << "files/0/size" << QJsonValue("twelve") << "/files/0/size: not of type";
        QTest::newRow("an outcome of its own") << "files/0/outcome" << QJsonValue("gone") << "is none of the enum";
        QTest::newRow("a member not in the format") << "files/0/colour" << QJsonValue("red") << "unknown member colour";
        QTest::newRow("a time without its offset") << "start" << QJsonValue("2026-12-16T19:50:20") << "/start: does not match";
        QTest::newRow("another class") << "method/class" << QJsonValue("Purge") << "is not the constant";
    }
    void schemaCatchesABrokenRecord()
    {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        QFETCH(QString, violation);
        RunRecord record;
        // No run takes place, so the folder need not exist; Begin copies the request without
        // looking at the disk.
        record.Begin(RecordedPurgeRequest(QStringLiteral("/nowhere/"), false));
        RecordedFile file;
        file.path = "/nowhere/a.txt";
        file.sequence = 1;
        record.AddFile(file);
        record.End(RunResult());
        QJsonObject json = RunRecordToJson(record.Data());
        // The record must fit before the change, or the violation found afterwards could have
        // another cause.
        QVERIFY(SchemaViolations(json, RunRecordSchema()).isEmpty());

        // Changes one member deep inside the record.
        const std::function<QJsonValue(QJsonValue, QStringList)> change = [&](QJsonValue at, QStringList path) {
            // Takes one step off the path and calls itself for the rest. For "files/0/size" that
            // is the root object, then the array, then the first file, where size is replaced.
            const QString key = path.takeFirst();
            if (at.isArray()) {
                QJsonArray array = at.toArray();
                // The values are copies, so the changed element has to be put back at this level,
                // and the array returned for the level above to do the same. The path must go on
                // beyond an index, since the next call takes its first part.
                array[key.toInt()] = change(array.at(key.toInt()), path);
                return QJsonValue(array);
            }
            QJsonObject object = at.toObject();
            if (!path.isEmpty())
                object[key] = change(object.value(key), path);
            else if (value.isUndefined())
                object.remove(key);
            else
                object[key] = value;
            return QJsonValue(object);
        };
        const QStringList violations =
            SchemaViolations(change(json, member.split(QLatin1Char('/'))), RunRecordSchema());
        // Exactly one violation: the check must name the broken member and must not report others
        // that are still in order.
        QVERIFY2(violations.size() == 1 && violations.first().contains(violation),
                 qPrintable(violations.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(RunRecordTest)
#include "RunRecord_test.moc"
