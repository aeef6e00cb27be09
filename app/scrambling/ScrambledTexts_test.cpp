/*
 * Checks each stored text in two ways: Unscramble must give the expected wording, and the
 * characters must have the shape that Scramble produces. QTest runs the check once for each row of
 * the data function. Scramble itself is not called, because without a seed its filler letters are
 * random and a fresh result need not equal the stored one.
 */
#include "scrambling/ScrambledTexts.h"
#include "scrambling/Scrambling.h"

#include <QTest>

// The wording behind every stored text. A change of wording is made here and
// in ScrambledTexts.cpp together.
class ScrambledTextsTest : public QObject {
    Q_OBJECT

private slots:
    void unscramblesToItsWording_data();
    void unscramblesToItsWording();
};

void ScrambledTextsTest::unscramblesToItsWording_data()
{
    QTest::addColumn<QString>("scrambled");
    QTest::addColumn<QString>("wording");

    // The conversion from Latin-1 gives one QChar per byte with the same value, so the length
    // character can be read with unicode().
    QTest::newRow("product name") << QString(strScrambledProductName) << "Quillon";
    QTest::newRow("not specified") << QString(strScrambledNotSpecified) << "(not specified)";
    QTest::newRow("fill disk reference") << QString(strScrambledFillDiskReference) << "(not specified)";
    QTest::newRow("overwrite noun") << QString(strScrambledOverwriteNoun) << "overwrite";
    QTest::newRow("progress word") << QString(strScrambledProgressWord) << "purging...";
    QTest::newRow("anti-virus cancel title") << QString(strScrambledAntiVirusCancelTitle) << "Purge files";
    QTest::newRow("anti-virus cancel notice") << QString(strScrambledAntiVirusCancelNotice)
        << "Purge operation cancelled. This file and the remaining files have not been purged.";
    QTest::newRow("scrambler caption") << QString(strScrambledScramblerCaption) << "String scrambler";
    // CR and LF count as two characters: this wording has 137, so its length character is 137 + 32
    // = 169.
    QTest::newRow("line-break question") << QString(strScrambledLineBreakQuestion)
        << "The string contains line breaks.\r\n"
           "Do you want to replace each line break by a space?\r\n"
           "(No keeps the line breaks in the scrambled string.)";
    QTest::newRow("over-long notice") << QString(strScrambledTooLongNotice)
        << "Not scrambled: the string is longer than 220 characters.";
    QTest::newRow("check message") << QString(strScrambledCheckMessage)
        << "The unscrambled string differs from the original string.";
    QTest::newRow("check title") << QString(strScrambledCheckTitle) << "Check";
}

void ScrambledTextsTest::unscramblesToItsWording()
{
    QFETCH(QString, scrambled);
    QFETCH(QString, wording);

    QCOMPARE(Unscramble(scrambled), wording);
    // Stored in the format, not merely readable by chance: length character,
    // whole blocks, and neither blanks nor double quotes in the body.
    QCOMPARE(scrambled.at(0).unicode(), wording.size() + ScrambleOffset);
    // Rounds up to whole blocks: 7 characters give 1 + 5 * (11 / 5) = 11.
    QCOMPARE(scrambled.size(), 1 + 5 * ((wording.size() + 4) / 5));
    QVERIFY(!scrambled.contains(u' '));
    QVERIFY(!scrambled.contains(u'"'));
    // A one-character wording would fail here, since its letter is only moved within the block.
    QVERIFY(!scrambled.contains(wording));
}

QTEST_MAIN(ScrambledTextsTest)
#include "ScrambledTexts_test.moc"
