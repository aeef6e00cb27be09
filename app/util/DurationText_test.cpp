#include "util/DurationText.h"

#include <QTest>
#include <limits>

class DurationTextTest : public QObject {
    Q_OBJECT

private slots:
    void durationText_data();
    void durationText();
    void minutesText_data();
    void minutesText();
};

void DurationTextTest::durationText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("longForm");
    QTest::addColumn<QString>("shortForm");

    auto row = [](qint64 seconds, const char *longForm, const char *shortForm) {
        QTest::addRow("%lld", static_cast<long long>(seconds)) << seconds << longForm << shortForm;
    };
    row(0, "0 seconds", "0s");
    row(1, "1 second", "1s");
    row(45, "45 seconds", "45s");
    row(60, "1 minute", "1m");
    row(61, "1 minute and 1 second", "1m 1s");
    row(125, "2 minutes and 5 seconds", "2m 5s");
    row(3600, "1 hour", "1h");
    row(3661, "1 hour and 1 minute and 1 second", "1h 1m 1s");
    row(7200, "2 hours", "2h");
    row(86400, "1 day", "1d");
    row(86520, "1 day and 2 minutes", "1d 2m");
    row(90061, "1 day and 1 hour and 1 minute and 1 second", "1d 1h 1m 1s");
    row(172800, "2 days", "2d");
    row(86401, "1 day and 1 second", "1d 1s");
    row(90000, "1 day and 1 hour", "1d 1h");

    // Beyond 32767 seconds and 32767 minutes: a 20 TiB disk at 1 MiB/s takes
    // 20 * 1024 * 1024 seconds.
    row(32768, "9 hours and 6 minutes and 8 seconds", "9h 6m 8s");
    row(32768LL * 60, "22 days and 18 hours and 8 minutes", "22d 18h 8m");
    row(20LL * 1024 * 1024, "242 days and 17 hours and 25 minutes and 20 seconds", "242d 17h 25m 20s");
    row(std::numeric_limits<qint64>::max(),
        "106751991167300 days and 15 hours and 30 minutes and 7 seconds",
        "106751991167300d 15h 30m 7s");
    row(-5, "0 seconds", "0s");
    row(std::numeric_limits<qint64>::min(), "0 seconds", "0s");
}

void DurationTextTest::durationText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, longForm);
    QFETCH(QString, shortForm);

    QCOMPARE(DurationText(seconds, true), longForm);
    QCOMPARE(DurationText(seconds, false), shortForm);
}

void DurationTextTest::minutesText_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("longForm");
    QTest::addColumn<QString>("shortForm");

    QTest::newRow("none") << qint64(0) << "0 minutes" << "0m";
    QTest::newRow("one") << qint64(1) << "1 minute" << "1m";
    QTest::newRow("hour and minute") << qint64(61) << "1 hour and 1 minute" << "1h 1m";
    QTest::newRow("days and minutes") << qint64(2 * 1440 + 5) << "2 days and 5 minutes" << "2d 5m";
    QTest::newRow("past 16 bits") << qint64(40000) << "27 days and 18 hours and 40 minutes" << "27d 18h 40m";
}

void DurationTextTest::minutesText()
{
    QFETCH(qint64, minutes);
    QFETCH(QString, longForm);
    QFETCH(QString, shortForm);

    QCOMPARE(MinutesText(minutes, true), longForm);
    QCOMPARE(MinutesText(minutes, false), shortForm);
}

QTEST_MAIN(DurationTextTest)
#include "DurationText_test.moc"
