// The question of Accept around the 30 / 31 boundary and the label line in
// words and digits.
#include "run/PurgeTypeTexts.h"

#include <QtTest>

// Each _data slot fills the table for the slot named without the suffix, which Qt Test then runs
// once per row. The expected texts are written out in full, so a change of wording has to be made
// here too.
class PurgeTypeTextsTest : public QObject {
    Q_OBJECT

private slots:
    void question_data()
    {
        QTest::addColumn<int>("overwrites");
        QTest::addColumn<QString>("question");
        // A QString, not a char pointer, so that + below joins the texts.
        const QString start = "In the type of purge specified each file will be overwritten ";
        const QString large = "\r\nThis is a rather large number of overwrites.  Are you sure you want to do this?";
        QTest::newRow("type 0, 1 pass") << 1 << start + "once.  Is this OK?";
        QTest::newRow("type 0, 2 passes") << 2 << start + "2 times.  Is this OK?";
        // 5 passes * 6 overwrites = 30, the last count that still gets the short question.
        QTest::newRow("type 2, 5 passes") << 30 << start + "30 times.  Is this OK?";
        QTest::newRow("31") << 31 << start + "31 times." + large;
        // 8 passes * 4 overwrites = 32, the first count above 30 that purge type 1 can reach.
        QTest::newRow("type 1, 8 passes") << 32 << start + "32 times." + large;
        QTest::newRow("type 2, 9 passes") << 54 << start + "54 times." + large;
    }
    void question()
    {
        // The name and type must match a column added in question_data.
        QFETCH(int, overwrites);
        QFETCH(QString, question);
        QCOMPARE(PurgeTypeQuestion(overwrites), question);
    }

    void label_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("passes");
        QTest::addColumn<QString>("label");
        QTest::newRow("0 x1") << 0 << 1 << "Random bytes, once (= 1 overwrite)";
        QTest::newRow("0 x2") << 0 << 2 << "Random bytes, twice (= 2 overwrites)";
        QTest::newRow("1 x2") << 1 << 2 << "Alternate bit patterns, twice (= 8 overwrites)";
        QTest::newRow("1 x6") << 1 << 6 << "Alternate bit patterns, 6 times (= 24 overwrites)";
        QTest::newRow("2 x3") << 2 << 3 << "Alternate bit patterns plus random bytes, 3 times (= 18 overwrites)";
        QTest::newRow("2 x9") << 2 << 9 << "Alternate bit patterns plus random bytes, 9 times (= 54 overwrites)";
    }
    void label()
    {
        QFETCH(int, type);
        QFETCH(int, passes);
        QFETCH(QString, label);
        // PurgeTypeLabelText prints the count it is given, so the product is made here: row "2 x9"
        // gives 9 * 6 = 54.
        const int overwrites = passes * OverwritesPerPass(type);
        // Taking the real caption also checks that its number is exactly the three characters the
        // label cuts off.
        QCOMPARE(PurgeTypeLabelText(PurgeTypeCaption(type), passes, overwrites, "overwrite"), label);
    }

    void overwritesPerPassMatchTheDescriptions()
    {
        QCOMPARE(OverwritesPerPass(0), 1);
        QCOMPARE(OverwritesPerPass(1), 4);
        QCOMPARE(OverwritesPerPass(2), 6);
        // Ties the count of 4 to the wording; the other two types are checked by number only.
        QVERIFY(PurgeTypeDescription(1).contains("four times"));
    }
};

QTEST_MAIN(PurgeTypeTextsTest)
#include "PurgeTypeTexts_test.moc"
