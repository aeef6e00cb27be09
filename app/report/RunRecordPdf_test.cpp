// The record of a real purge comes out as a PDF that shows the run's
// summary, read back as text with pdftotext.
#include "report/RunRecordPdf.h"
#include "run/Run.h"
#include "run/RunRecord.h"
#include "run/testing/EnglishEngine.h"
#include "run/testing/RecordedRun.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Runs a real purge on temporary files, so the figures looked for in the PDF come from the engine
// and not from a record made by hand.
class RunRecordPdfTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. The expected phrases are English, and an empty string means the
    // engine was bound.
    void initTestCase()
    {
        const QString failure = BindEngineInEnglish();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void pdfShowsTheSummary()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // A missing tool fails the test rather than skipping it.
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is missing: scripts/install-deps.sh installs it");
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path()) + '/';
        // The two writable files give the expected 3000 + 4000 = 7,000 bytes. The third has mode
        // 0444 and must be refused as read-only, which makes 3 met, 2 purged and 1 not purged.
        WriteFileWithMode(root + "one.txt", QByteArray(3000, '1'));
        WriteFileWithMode(root + "two.txt", QByteArray(4000, '2'));
        WriteFileWithMode(root + "locked.txt", "x", 0444);
        // A separate folder keeps the PDF out of the one being purged.
        QTemporaryDir out;
        RunRecord record;
        RecordingHost host(record);
        RunRequest request = RecordedPurgeRequest(dir.path(), false);
        // Begin comes before the run and End after it, since End takes the run's result. The host
        // holds the record, so the record is declared first.
        record.Begin(request);
        Run run(request, host);
        run.ProcessFiles();
        record.End(run.Result());

        QString error;
        const QString pdf = out.path() + QStringLiteral("/record.pdf");
        QVERIFY2(WriteRunRecordPdf(record.Data(), pdf, &error), qPrintable(error));
        QProcess text;
        // The last argument "-" sends the text to standard output, and -layout keeps the cells of
        // a table row side by side.
        text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        QCOMPARE(text.exitCode(), 0);
        // Ligatures ("ﬁ") become their letters.
        const QString shown = QString::fromUtf8(text.readAllStandardOutput())
                                  .normalized(QString::NormalizationForm_KC)
                                  .simplified();
        // Line breaks and column gaps are single spaces by now, so a phrase is found wherever the
        // page wrapped it.
        for (const QString &part : {QStringLiteral("Record of a purge"),
                                    QStringLiteral("3 files met, 2 purged, 1 not purged; 7,000 bytes purged"),
                                    QStringLiteral("Alternate bit patterns (type 2), 2 passes, 8 overwrites"),
                                    QStringLiteral("Clear (overwrite of the file's logical blocks)"),
                                    QStringLiteral("locked.txt"), QStringLiteral("file is read-only")})
            QVERIFY2(shown.contains(part), qPrintable(part + QStringLiteral(" not in: ") + shown));
    }
};

// Laying out a QTextDocument needs fonts and so a GUI application, which QTEST_GUILESS_MAIN would
// not create.
QTEST_MAIN(RunRecordPdfTest)
#include "RunRecordPdf_test.moc"
