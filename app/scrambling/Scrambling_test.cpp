/*
 * Tests the scrambled format from the single block up to whole texts. Round trips over every
 * permitted length check Scramble against Unscramble, and tables of rows cover trimming, line
 * breaks and damaged input. Where a test needs known filler or a text that Scramble would not
 * make, ScrambledByHand builds it. That helper relies on ScrambleBlock, so the permutation has a
 * test of its own.
 */
#include "scrambling/Scrambling.h"
#include "scrambling/ScrambledTexts.h"

#include <QTest>

class ScramblingTest : public QObject {
    Q_OBJECT

private slots:
    void blockPermutation();
    void roundTripsEveryLength();
    void scramblingsDifferOnlyInFiller();
    void scramble_data();
    void scramble();
    void overLongTextGivesNotice();
    void lineBreakAnswers_data();
    void lineBreakAnswers();
    void unscramble_data();
    void unscramble();
};

namespace {

// A text of exactly length characters holding spaces, double quotes and CR LF
// line breaks, with no blank at either end (Scramble trims those).
QString SampleText(int length)
{
    // CR LF stands at indexes 18 and 19. SampleText overwrites the last character, so a sample
    // holds a whole line break only from 21 characters on.
    const QString pattern = QStringLiteral("He said \"purge it\"\r\nand it's gone. ");
    QString text;
    while (text.size() < length)
        text += pattern;
    text.truncate(length);
    // The two ends are set after the cut, which may have left a blank there. For length 1 both
    // lines write the same character and the text is "!".
    text[0] = u'Q';
    text[length - 1] = u'!';
    return text;
}

// Frames a text as Scramble does, but without trimming it, asking about line breaks or adding
// filler. The caller supplies whole blocks and says how many of the characters are plain text.
QString ScrambledByHand(const QString &plainWithFiller, int plainLength)
{
    QString body;
    for (qsizetype b = 0; b < plainWithFiller.size(); b += 5)
        body += ScrambleBlock(QStringView(plainWithFiller).mid(b, 5));
    body.replace(u' ', SpaceSubstitute);
    body.replace(u'"', QuoteSubstitute);
    return QChar(char16_t(plainLength + ScrambleOffset)) + body;
}

} // namespace

void ScramblingTest::blockPermutation()
{
    const QString block = QStringLiteral("abcde");
    const QString scrambled = ScrambleBlock(block);
    QCOMPARE(scrambled.size(), 5);
    for (int i = 0; i < 5; ++i)
        QVERIFY2(scrambled.at(i) != block.at(i), "a character stayed in place");
    QCOMPARE(UnscrambleBlock(scrambled), block);
    // The opposite order is checked too, so each permutation undoes the other.
    QCOMPARE(ScrambleBlock(UnscrambleBlock(block)), block);
}

void ScramblingTest::roundTripsEveryLength()
{
    // Two fixed seeds make repeatable runs; nullopt takes the path that seeds from the system's
    // random source.
    const std::optional<quint32> seeds[] = {1u, 0xFFFFFFFFu, std::nullopt};
    for (int length = 1; length <= MaxScrambleLength; ++length) {
        const QString text = SampleText(length);
        for (const std::optional<quint32> &seed : seeds) {
            int questions = 0;
            const ScrambleOutcome outcome = Scramble(
                text, [&questions] { ++questions; return LineBreakAnswer::Keep; }, seed);
            const QByteArray where = "length " + QByteArray::number(length);

            QVERIFY2(Unscramble(outcome.text) == text, where);
            // The expected count is read from the sample itself, because the shorter ones hold no
            // CR LF and must not cause a question. A text with several line breaks is still asked
            // about once.
            QVERIFY2(questions == (text.contains(QStringLiteral("\r\n")) ? 1 : 0), where);
            QVERIFY2(outcome.plain == text && outcome.plainLength == length, where);
            QVERIFY2(outcome.text.size() == 1 + 5 * ((length + 4) / 5), where);
            QVERIFY2(outcome.scrambledLength == outcome.text.size(), where);
            // At the longest length this is 220 + 32 = 252, still below both substitutes.
            QVERIFY2(outcome.text.at(0).unicode() == length + ScrambleOffset, where);
            const QString body = outcome.text.mid(1);
            QVERIFY2(!body.contains(u' ') && !body.contains(u'"'), where);
            for (QChar c : outcome.text)
                QVERIFY2(c.unicode() <= 0xFF, where);
        }
    }
}

void ScramblingTest::scramblingsDifferOnlyInFiller()
{
    // Seven characters fill the block "Seven" and leave " c" for the second, which gets three
    // filler letters.
    const QString text = QStringLiteral("Seven c");
    const QString first = Scramble(text, {}, 1).text;
    const QString second = Scramble(text, {}, 2).text;
    QCOMPARE(first.size(), 11);
    QVERIFY(first != second);

    // The second block starts at index 6, after the length character and the first block.
    // UnscrambleBlock only permutes, so the space substitute has to be turned back here.
    auto lastBlock = [](const QString &scrambled) {
        return UnscrambleBlock(scrambled.mid(6, 5).replace(SpaceSubstitute, u' '));
    };
    const QString unscrambledFirst = lastBlock(first);
    const QString unscrambledSecond = lastBlock(second);
    QCOMPARE(unscrambledFirst.left(2), QStringLiteral(" c"));
    QCOMPARE(unscrambledSecond.left(2), QStringLiteral(" c"));
    for (QChar filler : unscrambledFirst.mid(2) + unscrambledSecond.mid(2))
        QVERIFY(filler >= u'a' && filler <= u'z');
    // The length character and the first block hold no filler, so the seed must not affect them.
    QCOMPARE(first.left(6), second.left(6));
}

void ScramblingTest::scramble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("scrambledLength");

    QTest::newRow("7 characters get 3 fillers") << "Quillon" << "Quillon" << 11;
    QTest::newRow("one character") << "x" << "x" << 6;
    QTest::newRow("surrounding spaces dropped") << "   two words  " << "two words" << 11;
    QTest::newRow("220 characters, no filler") << QString(220, u'w') << QString(220, u'w') << 221;
    QTest::newRow("a lone LF is no line break") << "a\nb" << "a\nb" << 6;
    // Scramble returns before it fills in anything, so both lengths stay at -1.
    QTest::newRow("blank") << "    " << "" << -1;
    QTest::newRow("empty") << "" << "" << -1;
}

void ScramblingTest::scramble()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QFETCH(int, scrambledLength);

    // qFail records the failure but does not leave the lambda, which must still return an answer.
    const ScrambleOutcome outcome = Scramble(text, [] {
        QTest::qFail("no line break, no question", __FILE__, __LINE__);
        return LineBreakAnswer::Cancel;
    }, 7);
    QCOMPARE(outcome.plain, plain);
    QCOMPARE(outcome.scrambledLength, qsizetype(scrambledLength));
    // A text that was not scrambled reports -1 but has size 0, hence the qMax.
    QCOMPARE(outcome.text.size(), qMax(scrambledLength, 0));
    QCOMPARE(outcome.plainLength, plain.isEmpty() ? qsizetype(-1) : plain.size());
    QCOMPARE(Unscramble(outcome.text), plain);
}

void ScramblingTest::overLongTextGivesNotice()
{
    const QString tooLong(221, u'w');
    const ScrambleOutcome outcome = Scramble(tooLong, {}, 1);
    QCOMPARE(outcome.text, Unscramble(strScrambledTooLongNotice));
    QCOMPARE(outcome.plainLength, 221);
    // The notice is readable text in the same field as a scrambled result; the -1 is what tells
    // them apart.
    QCOMPARE(outcome.scrambledLength, -1);

    // Replacing a line break by one space brings 221 characters down to 220.
    const QString twoLines = QString(100, u'a') + QStringLiteral("\r\n") + QString(119, u'b');
    // The limit is tested after the replacement: 100 + 1 + 119 = 220 characters, which make 44
    // full blocks without filler.
    const ScrambleOutcome joined = Scramble(twoLines, [] { return LineBreakAnswer::Replace; }, 1);
    QCOMPARE(joined.plainLength, 220);
    QCOMPARE(joined.scrambledLength, 221);
    QCOMPARE(Unscramble(joined.text), QString(100, u'a') + u' ' + QString(119, u'b'));
}

void ScramblingTest::lineBreakAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<LineBreakAnswer>("answer");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("scrambled");

    const QString twoLines = QStringLiteral("first line\r\nsecond line");
    QTest::newRow("replace") << twoLines << LineBreakAnswer::Replace << "first line second line" << true << true;
    // The first trim removes only blanks and leaves the CR LF at the end. Its replacement is a new
    // trailing blank, which the second trim takes away.
    QTest::newRow("replace, then trim again") << "word\r\n" << LineBreakAnswer::Replace << "word" << true << true;
    QTest::newRow("keep") << twoLines << LineBreakAnswer::Keep << twoLines << false << true;
    QTest::newRow("cancel") << twoLines << LineBreakAnswer::Cancel << "" << false << false;
}

void ScramblingTest::lineBreakAnswers()
{
    QFETCH(QString, text);
    QFETCH(LineBreakAnswer, answer);
    QFETCH(QString, plain);
    QFETCH(bool, replaced);
    QFETCH(bool, scrambled);

    int questions = 0;
    const ScrambleOutcome outcome = Scramble(text, [&] { ++questions; return answer; }, 3);
    QCOMPARE(questions, 1);
    QCOMPARE(outcome.plain, plain);
    QCOMPARE(outcome.lineBreaksReplaced, replaced);
    QCOMPARE(outcome.text.isEmpty(), !scrambled);
    // Holds for the cancelled row as well, since unscrambling an empty text gives an empty text.
    QCOMPARE(Unscramble(outcome.text), plain);
}

void ScramblingTest::unscramble_data()
{
    QTest::addColumn<QString>("scrambled");
    QTest::addColumn<QString>("plain");

    const QString quillon = Scramble(QStringLiteral("Quillon"), {}, 5).text;
    QTest::newRow("surrounding blanks") << "  " + quillon + "   " << "Quillon";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("all blank") << "      " << "";
    // The plain text ends in a blank, which Scramble would have trimmed, so this one is built by
    // hand.
    QTest::newRow("spaces and quotes") << ScrambledByHand("say \"hi\" q", 9) << "say \"hi\" ";

    // With xyz as the filler, a wrong cut shows at once. The shortened row below keeps 8 body
    // characters, and (8 + 2) / 5 still counts two blocks.
    const QString seven = ScrambledByHand(QStringLiteral("abcdefgxyz"), 7);
    QTest::newRow("fillers cut off") << seven << "abcdefg";
    // The second block lost its last two characters: it yields the positions
    // that still exist ("fgxyz" scrambles to "yfzgx"; "yfz" unscrambles to "fyz").
    QTest::newRow("lost characters") << seven.left(seven.size() - 2) << "abcdefy";
    // The stated length is 30 but the body has 10 characters; truncate leaves a shorter text
    // alone, so the filler shows.
    QTest::newRow("length beyond the body") << QChar(char16_t(30 + ScrambleOffset)) + seven.mid(1) << "abcdefgxyz";
    // A tab is not trimmed and is read as the length character: 9 - 32 = -23, which gives an empty
    // text.
    QTest::newRow("length below zero") << QString(QChar(u'\t')) + seven.mid(1) << "";
    QTest::newRow("length character only") << QString(QChar(char16_t(5 + ScrambleOffset))) << "";
}

void ScramblingTest::unscramble()
{
    QFETCH(QString, scrambled);
    QFETCH(QString, plain);
    QCOMPARE(Unscramble(scrambled), plain);
}

QTEST_MAIN(ScramblingTest)
#include "Scrambling_test.moc"
