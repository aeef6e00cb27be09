/*
 * Checks that file names given as bytes survive the trip to text and back, and that the form shown
 * to people keeps different names apart. One table pairs bytes with their exact shown form,
 * another runs names through NameText and NameBytes and expects the same bytes, and a last test
 * compares a set of confusable names with each other. The inputs lean on malformed UTF-8, control
 * characters and invisible characters, where a plain decoding would lose or hide something.
 */
#include "platform/NameBytes.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

class NameBytesTest : public QObject {
    Q_OBJECT
private slots:
    void shownName_data();
    void shownName();
    void everyNameComesBackAsItsBytes_data();
    void everyNameComesBackAsItsBytes();
    void twoNamesNeverLookAlike();
};

void NameBytesTest::shownName_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << QByteArray("notes.txt") << QStringLiteral("notes.txt");
    QTest::newRow("UTF-8 letters") << QByteArray("caf\xc3\xa9 \xe2\x82\xac.txt") << QStringLiteral("café €.txt");
    QTest::newRow("outside the BMP") << QByteArray("\xf0\x9f\x93\x84.txt") << QStringLiteral("\U0001F4C4.txt");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.txt") << QStringLiteral("caf\\xE9.txt");
    // The literal is in two pieces because a hex escape takes every hex digit that follows, and
    // the 'd' of "dir" is one.
    QTest::newRow("folder byte") << QByteArray("bad\xff" "dir") << QStringLiteral("bad\\xFFdir");
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << QStringLiteral("a\\x80z");
    // 0xE2 announces three bytes but two are left, so it is kept as a stray byte; 0x82 cannot
    // start a sequence and follows on its own.
    QTest::newRow("cut short") << QByteArray("a\xe2\x82") << QStringLiteral("a\\xE2\\x82");
    // 0xC0 is never accepted as a first byte, so this long spelling of '/' does not decode to a
    // slash.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\\xC0\\xAF");
    // After 0xED the second byte may go up to 0x9F only; 0xA0 would encode a surrogate.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\\xED\\xA0\\x80");
    // After 0xF4 the second byte may go up to 0x8F only, which is where U+10FFFF ends.
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\\xF4\\x90\\x80\\x80");
    QTest::newRow("CR LF") << QByteArray("fake.txt (9 bytes) purged.\r\nevil.txt")
                           << QStringLiteral("fake.txt (9 bytes) purged.\\r\\nevil.txt");
    QTest::newRow("tab, escape, delete") << QByteArray("a\tb\x1b[31m\x7f")
                                         << QStringLiteral("a\\tb\\x1B[31m\\x7F");
    QTest::newRow("C1 control") << QByteArray("a\xc2\x85" "b") << QStringLiteral("a\\u0085b");
    QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8" "b") << QStringLiteral("a\\u2028b");
    QTest::newRow("right-to-left override") << QByteArray("evil\xe2\x80\xaetxt.exe")
                                            << QStringLiteral("evil\\u202Etxt.exe");
    // Not seen at all: a name holding one would pass for the name without it.
    QTest::newRow("zero-width space") << QByteArray("a\xe2\x80\x8b" "b.txt") << QStringLiteral("a\\u200Bb.txt");
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbfnotes.txt") << QStringLiteral("\\uFEFFnotes.txt");
    QTest::newRow("word joiner, soft hyphen") << QByteArray("a\xe2\x81\xa0" "b\xc2\xad" "c")
                                              << QStringLiteral("a\\u2060b\\u00ADc");
    // The four bytes decode to U+E0041, held as a surrogate pair in the text, so the pair must be
    // joined before it can be recognised as a format character.
    QTest::newRow("tag character") << QByteArray("a\xf3\xa0\x81\x81" "b") << QStringLiteral("a\\U000E0041b");
    // These are the four characters \xE9, not the byte 0xE9; doubling the backslash keeps the two
    // apart.
    QTest::newRow("backslash") << QByteArray("caf\\xE9.txt") << QStringLiteral("caf\\\\xE9.txt");
    QTest::newRow("stars and queries") << QByteArray("star*what?.txt") << QStringLiteral("star*what?.txt");
    QTest::newRow("empty") << QByteArray() << QString();
}

void NameBytesTest::shownName()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(ShownName(bytes), shown);
    QCOMPARE(ShownText(NameText(bytes)), shown);
}

void NameBytesTest::everyNameComesBackAsItsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9\xf0\x9f\x93\x84");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.txt");
    // In rising order no byte here is followed by one that completes a sequence, so each of the
    // 128 goes through the stray-byte form.
    QTest::newRow("every high byte") << [] {
        QByteArray all;
        for (int b = 0x80; b <= 0xFF; ++b)
            all += char(b);
        return all;
    }();
    // A supplementary character next to a stray byte that a careless
    // decoder would pair with it.
    QTest::newRow("pair then stray") << QByteArray("\xf0\x90\x82\x80\x80");
    // The fixed seed gives the same names on every run, so a failing row can be repeated.
    QRandomGenerator random(20240611);
    for (int i = 0; i < 20; ++i) {
        QByteArray name;
        // Yields 1 to 255, leaving out NUL, which no file name can hold.
        for (int n = 0; n < 24; ++n)
            name += char(1 + random.bounded(255));
        QTest::addRow("random %d", i) << name;
    }
}

void NameBytesTest::everyNameComesBackAsItsBytes()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(NameBytes(NameText(bytes)), bytes);
}

// Names that a lossy decoding (or a display without escapes) would merge.
void NameBytesTest::twoNamesNeverLookAlike()
{
    // The third name holds a real U+FFFD, the character a lossy decoder puts in place of the bad
    // bytes in the first two.
    const QList<QByteArray> names = {"caf\xe9.txt", "caf\xe8.txt", "caf\xef\xbf\xbd.txt", "caf\\xE9.txt",
                                     "caf\\\\xE9.txt", "a\nb", "a\\nb", "a\rb",
                                     "ab.txt", "a\xe2\x80\x8b" "b.txt", "a\\u200Bb.txt"};
    // Equal texts would fall together in a set, so a size below the number of names means that two
    // of them collided. The two forms are counted apart because each must be distinct by itself.
    QSet<QString> texts;
    QSet<QString> shown;
    for (const QByteArray &name : names) {
        texts.insert(NameText(name));
        shown.insert(ShownName(name));
    }
    QCOMPARE(texts.size(), names.size());
    QCOMPARE(shown.size(), names.size());
}

// Runs the tests without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(NameBytesTest)
#include "NameBytes_test.moc"
