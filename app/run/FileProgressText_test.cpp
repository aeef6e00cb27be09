// The line shown beside a large file's progress: which overwrite, how much,
// and how long is left, on a table of cases at the edges.
#include "run/FileProgressText.h"

#include <QtTest>

class FileProgressTextTest : public QObject {
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("overwrites");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("start") << 0LL << 1800LL << 18 << 0LL << "overwrite 1 of 18, 0%";
        // Each overwrite is 1800 / 18 = 100 bytes, so byte 150 lies in the second. The time left
        // is 20000 * 1650 / 150 = 220000 ms, or 3m 40s.
        QTest::newRow("within the second") << 150LL << 1800LL << 18 << 20000LL
                                           << "overwrite 2 of 18, 8%, about 3m 40s left";
        // 99 * 18 / 1800 rounds down to 0, plus 1 gives overwrite 1; 5.5% is cut to 5, and 500 ms
        // is too early for a time.
        QTest::newRow("last byte of the first") << 99LL << 1800LL << 18 << 500LL << "overwrite 1 of 18, 5%";
        // The formula gives 18 + 1 = 19 here, so this row checks the cap at the number of
        // overwrites.
        QTest::newRow("done") << 1800LL << 1800LL << 18 << 60000LL << "overwrite 18 of 18, 100%";
        QTest::newRow("one overwrite") << 50LL << 100LL << 1 << 2000LL << "overwrite 1 of 1, 50%, about 2s left";
        QTest::newRow("nothing to write") << 0LL << 0LL << 6 << 0LL << "";
    }
    void text()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(int, overwrites);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, expected);
        QCOMPARE(FileProgressText(done, total, overwrites, elapsedMs), expected);
    }
};

QTEST_GUILESS_MAIN(FileProgressTextTest)
#include "FileProgressText_test.moc"
