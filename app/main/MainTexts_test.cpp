// The title and the explanation of a file specification with its place.
#include "main/MainTexts.h"

#include <QtTest>

class MainTextsTest : public QObject {
    Q_OBJECT

private slots:
    void title()
    {
        QCOMPARE(VersionText(2, 3), QString("2.30"));
        // The final zero is appended as text and not calculated, so minor 12 becomes "120".
        QCOMPARE(VersionText(10, 12), QString("10.120"));
        QCOMPARE(MainTitle("Quillon", VersionText(2, 3)), QString("Quillon 2.30d"));
    }

    void explanation_data()
    {
        QTest::addColumn<QString>("filespec");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");  // twips at 123 per character
        // An offset is worked out even when there is no text to place: zero characters leave just
        // the fixed 300.
        QTest::newRow("empty") << "" << "" << 300;
        QTest::newRow("single file") << "report.doc" << "" << 123 * 10 + 300;
        // The 5 is the three characters of "*.*" plus two, without the 300. In the next row it is
        // the full length of "*.doc".
        QTest::newRow("all files") << "*.*" << "(All files.)" << 123 * 5;
        QTest::newRow("extension") << "*.doc" << "(All files with extension \"doc\".)" << 123 * 5 + 300;
        // What follows "*." is quoted as it stands, even when it holds a wildcard itself.
        QTest::newRow("extension pattern") << "*.d*" << "(All files with extension \"d*\".)" << 123 * 4 + 300;
        QTest::newRow("pattern") << "a*.d*" << "(All files of the form \"a*.d*\".)" << 123 * 5 + 300;
        QTest::newRow("question mark") << "report?.doc" << "(All files of the form \"report?.doc\".)" << 123 * 11 + 300;
        QTest::newRow("case kept") << "*.TXT" << "(All files with extension \"TXT\".)" << 123 * 5 + 300;
        // Eighteen letters and ".*" make exactly 20 characters, the longest specification that is
        // still explained.
        QTest::newRow("20 characters") << "abcdefghijklmnopqr.*" << "(All files of the form \"abcdefghijklmnopqr.*\".)"
                                       << 123 * 20 + 300;
        // One letter more makes 21 characters; the text disappears, but the offset still grows
        // with the length.
        QTest::newRow("21 characters") << "abcdefghijklmnopqrs.*" << "" << 123 * 21 + 300;
        // The length limit comes before the extension form, so a long extension gets no text
        // either.
        QTest::newRow("21, extension") << "*.abcdefghijklmnopqrs" << "" << 123 * 21 + 300;
    }
    void explanation()
    {
        QFETCH(QString, filespec);
        QFETCH(QString, text);
        QFETCH(int, offset);
        const FilesExplanation e = ExplainFilespec(filespec);
        QCOMPARE(e.strText, text);
        // The offset depends on the explanation as well as the length, so the same result is
        // passed on here.
        QCOMPARE(FilesExplanationOffsetTwips(e, filespec.size(), 123), offset);
    }
};

QTEST_MAIN(MainTextsTest)
#include "MainTexts_test.moc"
