// Progress told by the volume's free space: what the bar, the bytes shown
// and the time left make of the free space at the start and now.
#include "filldisk/FillProgress.h"

#include <QTest>

class FillProgressTest : public QObject {
    Q_OBJECT

private slots:
    void fromFreeSpace_data()
    {
        QTest::addColumn<qint64>("freeAtStart");
        QTest::addColumn<qint64>("freeNow");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<qint64>("taken");
        QTest::addColumn<int>("permille");
        QTest::addColumn<qint64>("secondsLeft");

        QTest::newRow("at the start") << qint64(8000) << qint64(8000) << qint64(0) << qint64(0) << 0 << qint64(-1);
        QTest::newRow("half, too soon to tell") << qint64(8000) << qint64(4000) << FirstEstimateMs - 1 << qint64(4000)
                                                << 500 << qint64(-1);
        QTest::newRow("half after 10 s") << qint64(8000) << qint64(4000) << qint64(10000) << qint64(4000) << 500
                                         << qint64(10);
        QTest::newRow("nothing taken yet after 5 s") << qint64(8000) << qint64(8000) << qint64(5000) << qint64(0) << 0
                                                     << qint64(-1);
        QTest::newRow("rounded to the nearest second") << qint64(1000) << qint64(997) << qint64(2000) << qint64(3)
                                                       << 3 << qint64(665);
        // 183,500,800 bytes free on a compressing volume, a quarter taken in
        // 30 s: the time left comes from the space, whatever was written.
        QTest::newRow("compressing volume, a quarter") << qint64(183500800) << qint64(137625600) << qint64(30000)
                                                       << qint64(45875200) << 250 << qint64(90);
        QTest::newRow("full") << qint64(8000) << qint64(0) << qint64(4000) << qint64(8000) << 1000 << qint64(0);
        // Another program freed space meanwhile: never below the start.
        QTest::newRow("more free than at the start") << qint64(8000) << qint64(9000) << qint64(4000) << qint64(0) << 0
                                                     << qint64(-1);
        QTest::newRow("no free space at the start") << qint64(0) << qint64(0) << qint64(4000) << qint64(0) << 0
                                                    << qint64(-1);
        QTest::newRow("16 TiB volume, 1 TiB left after an hour")
            << (qint64(16) << 40) << (qint64(1) << 40) << qint64(3600000) << (qint64(15) << 40) << 937 << qint64(240);
    }

    void fromFreeSpace()
    {
        QFETCH(qint64, freeAtStart);
        QFETCH(qint64, freeNow);
        QFETCH(qint64, elapsedMs);
        QFETCH(qint64, taken);
        QFETCH(int, permille);
        QFETCH(qint64, secondsLeft);
        const FillProgress progress = FillProgressOf(freeAtStart, freeNow, elapsedMs);
        QCOMPARE(progress.taken, taken);
        QCOMPARE(progress.permille, permille);
        QCOMPARE(progress.secondsLeft, secondsLeft);
    }
};

QTEST_GUILESS_MAIN(FillProgressTest)
#include "FillProgress_test.moc"
