/*
 * Checks the closing texts of a run character by character, including spacing, digit grouping and
 * the CR LF line ends. Each data function fills a table of inputs with the expected text, and Qt
 * Test runs the function of the same name without "_data" once for each row. The rows sit mainly
 * at the points where the wording changes: 1,000 KB, 4 seconds, one file against several, and a
 * stopped run.
 */
#include "run/RunSummary.h"

#include <QTest>

class RunSummaryTest : public QObject {
    Q_OBJECT

private:
    // A fixed locale, so that the expected commas and decimal points do not depend on the
    // machine's settings.
    const QLocale english{QLocale::English, QLocale::UnitedStates};

private slots:
    void kilobytes_data()
    {
        // The type of each value in a row must match its column, hence the qint64(...) around
        // plain numbers below.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << 3 << "0.000";
        // 1 / 1024 is 0.00098, which three decimals round up to 0.001.
        QTest::newRow("one byte") << qint64(1) << 3 << "0.001";
        // 1023999 / 1024 is 999.99902, so three decimals still show it below a thousand.
        QTest::newRow("just below a thousand KB") << qint64(1023999) << 3 << "999.999";
        QTest::newRow("a thousand KB") << qint64(1024000) << 3 << "1,000";
        // The same bytes round up to a thousand at two decimals, yet keep the decimals because the
        // total is under 1024000 bytes.
        QTest::newRow("purge decimals") << qint64(1023999) << 2 << "1,000.00";
        QTest::newRow("purge, 1.5 KB") << qint64(1536) << 2 << "1.50";
        // 5368709120 bytes do not fit in 32 bits; the result is exact in single precision, as
        // 5,242,880 is 5 times a power of two.
        QTest::newRow("beyond 32 bits") << qint64(5) * 1024 * 1024 * 1024 << 3 << "5,242,880";
    }
    void kilobytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(KilobytesText(bytes, decimals, english), text);
    }

    // QLocale::c() leaves out group separators by default, so this fails if KilobytesText stops
    // clearing that option.
    void groupingEvenWhereTheLocaleOmitsIt()
    {
        QCOMPARE(KilobytesText(1024000 * 2, 3, QLocale::c()), QStringLiteral("2,000"));
    }

    void estimate_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("overwrites");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("line");
        // As a qint64 it keeps the products below in 64 bits; 20 * mb * mb is about 2.2e13.
        const qint64 mb = 1024 * 1024;
        QTest::newRow("3 s: no line") << 3 * mb << 1 << "/data/" << false << "";
        QTest::newRow("3.5 s rounds to 4 (even)") << 7 * mb / 2 << 1 << "/data/" << false
                                                   << "Purge time (assuming 1 second/overwrite/MB): 4 seconds\r\n";
        // 2.5 becomes 2, which is under the 4 seconds a line needs, so the text is empty.
        QTest::newRow("2.5 s rounds to 2 (even)") << 5 * mb / 2 << 1 << "/data/" << false << "";
        QTest::newRow("4 s") << 4 * mb << 1 << "/data/" << false
                             << "Purge time (assuming 1 second/overwrite/MB): 4 seconds\r\n";
        QTest::newRow("two passes") << 3 * mb << 2 << "/data/" << false
                                    << "Purge time (assuming 1 second/overwrite/MB): 6 seconds\r\n";
        // 3 MB times 2 overwrites are 6 seconds; being stopped moves the figure to a line of its
        // own.
        QTest::newRow("stopped") << 3 * mb << 2 << "/data/" << true
                                 << "Purge time (assuming 1 second/overwrite/MB):\r\nmore than 6 seconds\r\n";
        // 3 MB at 60 seconds each are 180 seconds, told as 3 minutes.
        QTest::newRow("floppy A") << 3 * mb << 1 << "A:\\data\\" << false
                                  << "Purge time (assuming 1 minute/overwrite/MB): 3 minutes\r\n";
        QTest::newRow("floppy B, stopped") << mb << 1 << "B:\\" << true
                                           << "Purge time (assuming 1 minute/overwrite/MB):\r\nmore than 1 minute\r\n";
        // Taken as a floppy this would be 3 minutes; at the ordinary rate it is 3 seconds and gets
        // no line.
        QTest::newRow("lower-case a is no floppy") << 3 * mb << 1 << "a:\\" << false << "";
        QTest::newRow("C: drive") << 3 * mb << 1 << "C:\\" << false << "";
        // 20 * 1048576 MB times 54 are 1132462080 seconds: 13107 days leave 17280 seconds, which
        // are 4 hours and 48 minutes.
        QTest::newRow("54 overwrites of 20 TB") << 20 * mb * mb << 54 << "/" << false
                                                << "Purge time (assuming 1 second/overwrite/MB): "
                                                   "13107 days and 4 hours and 48 minutes\r\n";
    }
    void estimate()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, overwrites);
        QFETCH(QString, label);
        QFETCH(bool, stopped);
        QFETCH(QString, line);
        QCOMPARE(EstimateLine(bytes, overwrites, label, stopped), line);
    }

    void listingSummary_data()
    {
        QTest::addColumn<qint64>("files");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("text");
        // The caption must stay the same as the one listingSummary() passes in, since each
        // expected text contains it.
        const QString type = QStringLiteral("Purge type: Random bytes, 1 time (= 1 overwrite)\r\n");
        // Just under 1 MB rounds to 1 second, so the text ends with the purge type and has no
        // estimate.
        QTest::newRow("one file: no count") << qint64(1) << qint64(1023999) << false
                                            << "Total KB: 999.999\r\n\r\n" + type;
        QTest::newRow("two files") << qint64(2) << qint64(1024000) << false
                                   << "Number of files: 2\r\nTotal KB: 1,000\r\n\r\n" + type;
        QTest::newRow("none") << qint64(0) << qint64(0) << false
                              << "Number of files: 0\r\nTotal KB: 0.000\r\n\r\n" + type;
        // The file count stays ungrouped while the KB total beside it is grouped; 10 MB with one
        // overwrite give the 10 seconds.
        QTest::newRow("count without separators") << qint64(40000) << qint64(10) * 1024 * 1024 << false
                                                  << "Number of files: 40000\r\nTotal KB: 10,240\r\n\r\n" + type
                                                         + "Purge time (assuming 1 second/overwrite/MB): 10 seconds\r\n";
        // The stop shows twice: as its own paragraph before the purge type, and as "more than" in
        // the estimate.
        QTest::newRow("stopped") << qint64(3) << qint64(5) * 1024 * 1024 << true
                                 << "Number of files: 3\r\nTotal KB: 5,120\r\n\r\nFile listing was stopped.\r\n\r\n"
                                        + type + "Purge time (assuming 1 second/overwrite/MB):\r\nmore than 5 seconds\r\n";
    }
    void listingSummary()
    {
        QFETCH(qint64, files);
        QFETCH(qint64, bytes);
        QFETCH(bool, stopped);
        QFETCH(QString, text);
        const ListingTotals totals{files, bytes, stopped};
        QCOMPARE(ListingSummary(totals, QStringLiteral("Random bytes, 1 time (= 1 overwrite)"), 1, "/home/", english),
                 text);
    }

    void purgeSummary_data()
    {
        QTest::addColumn<qint64>("files");
        QTest::addColumn<qint64>("purged");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("removed");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("text");
        QTest::newRow("one file purged") << qint64(1) << qint64(1) << qint64(100) << qint64(0) << false << false << "";
        // Both counters must be 1 for the counts to vanish; here nothing was purged, so the zero
        // is told.
        QTest::newRow("one file not purged") << qint64(1) << qint64(0) << qint64(0) << qint64(0) << false << false
                                             << "Number of files purged: 0\r\n";
        // The KB total needs at least two purged files, so the 100 bytes do not appear.
        QTest::newRow("two files, one purged") << qint64(2) << qint64(1) << qint64(100) << qint64(0) << false << false
                                               << "Number of files: 2\r\nNumber of files purged: 1\r\n";
        QTest::newRow("two purged") << qint64(2) << qint64(2) << qint64(1536) << qint64(0) << false << false
                                    << "Number of files: 2\r\nNumber of files purged: 2\r\nTotal KB purged: 1.50\r\n";
        // 1024000 bytes reach the limit at which the two decimals of a purge are dropped.
        QTest::newRow("two purged, kept") << qint64(2) << qint64(2) << qint64(1024000) << qint64(0) << true << false
                                          << "Number of files: 2\r\nNumber of files purged: 2\r\n"
                                             "Total KB purged: 1,000\r\nPurged files not deleted.\r\n";
        // The note on kept files depends on the KB total's condition, so one purged file gets
        // neither.
        QTest::newRow("one purged, kept: no note") << qint64(3) << qint64(1) << qint64(10) << qint64(0) << true << false
                                                   << "Number of files: 3\r\nNumber of files purged: 1\r\n";
        // The lone purged file hides the file counts, but removed folders and the stop are told
        // regardless.
        QTest::newRow("folders removed, stopped") << qint64(1) << qint64(1) << qint64(10) << qint64(2) << false << true
                                                  << "Number of folders removed: 2\r\n"
                                                     "Purge operation was stopped.\r\n\r\n";
    }
    void purgeSummary()
    {
        QFETCH(qint64, files);
        QFETCH(qint64, purged);
        QFETCH(qint64, bytes);
        QFETCH(qint64, removed);
        QFETCH(bool, keep);
        QFETCH(bool, stopped);
        QFETCH(QString, text);
        // The values follow the order of the fields in PurgeTotals; four counters and two flags
        // stand side by side, so a swap would still compile.
        const PurgeTotals totals{files, purged, bytes, removed, keep, stopped};
        QCOMPARE(PurgeSummary(totals, english), text);
    }
};

// Supplies main() for this test program. The moc file is included after it because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(RunSummaryTest)
#include "RunSummary_test.moc"
