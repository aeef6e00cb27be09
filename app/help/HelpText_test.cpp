// The help text: its sixteen headings as they must be spelled, its layout
// (underlines, blank lines, CR LF, closing title), and where the help opens
// at each section: a selection that starts with the heading and ends at the
// last word of the section, never in the next one.
#include "help/HelpText.h"

#include <QRegularExpression>
#include <QTest>

class HelpTextTest : public QObject {
    Q_OBJECT

private slots:
    void sections_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("selects");
        QTest::newRow("1") << 1 << "1. Introduction" << false;
        QTest::newRow("2") << 2 << "2. Purging a single file" << true;
        QTest::newRow("3") << 3 << "3. Purging multiple files" << true;
        QTest::newRow("4") << 4 << "4. Subfolders?: whether to include files in subfolders" << true;
        QTest::newRow("5") << 5 << "5. Listing Files" << true;
        QTest::newRow("6") << 6 << "6. Confirm files?: whether to confirm individual files" << true;
        QTest::newRow("7") << 7 << "7. Type of purge" << true;
        QTest::newRow("8") << 8 << "8. Purge the files" << true;
        QTest::newRow("9") << 9 << "9. Report window" << true;
        QTest::newRow("10") << 10 << "10.  Filling the disk with a dummy file" << true;
        QTest::newRow("11") << 11 << "11.  Purging all data on a disk" << false;
        QTest::newRow("12") << 12 << "12.  Purging unused clusters" << false;
        QTest::newRow("13") << 13 << "13.  Setup: Saving the setup" << true;
        QTest::newRow("14") << 14 << "14.  Setup: Loading a setup" << false;
        QTest::newRow("15") << 15 << "15.  Help" << true;
        QTest::newRow("16") << 16 << "16.  Quitting" << true;
    }
    void sections()
    {
        QFETCH(int, section);
        QFETCH(QString, heading);
        QFETCH(bool, selects);
        const QString text = BuildHelpText();
        QCOMPARE(HelpHeading(section), heading);

        // Found once, on a line of its own, underlined to its length.
        const qsizetype at = text.indexOf(heading);
        QVERIFY(at > 0 || section == 1);
        QCOMPARE(text.indexOf(heading, at + 1), -1);
        QVERIFY(at == 0 || text.mid(at - 4, 4) == "\r\n\r\n");
        QCOMPARE(text.mid(at + heading.size(), heading.size() + 6),
                 "\r\n" + QString(heading.size(), '-') + "\r\n\r\n");
        // With one space less after the number a later heading is not there.
        if (section >= 10)
            QCOMPARE(text.indexOf(QString(heading).replace(".  ", ". ")), -1);

        const HelpSelection selection = HelpSelectionOf(text, section);
        QCOMPARE(selection.start, at);
        if (!selects) {
            QCOMPARE(selection.length, 0);
            return;
        }
        const QString selected = text.mid(selection.start, selection.length);
        QVERIFY(selected.startsWith(heading + "\r\n"));
        // Every paragraph of the section, and nothing of the next.
        for (const QString &paragraph : HelpParagraphs(section))
            QVERIFY2(selected.contains(paragraph), qPrintable(paragraph.left(40)));
        const QString next = section < kNumHelpSections ? HelpHeading(section + 1) : QString(kHelpClosingTitle);
        QVERIFY(!selected.contains(next));
        // It ends at a word's end: no blank or break at the end, and the
        // section's text goes no further.
        QVERIFY(!selected.back().isSpace());
        const qsizetype end = selection.start + selection.length;
        QVERIFY(text.at(end).isSpace());
        const QString after = section < kNumHelpSections ? next : QString(next.size(), '-') + "\r\n" + next;
        QVERIFY(text.mid(end).trimmed().startsWith(after));
    }

    void layout()
    {
        const QString text = BuildHelpText();
        // CR LF throughout: no lone line feed and no lone carriage return.
        QCOMPARE(text.count('\n'), text.count("\r\n"));
        QCOMPARE(text.count('\r'), text.count("\r\n"));
        // Paragraphs are each followed by one empty line.
        QVERIFY(!text.contains("\r\n\r\n\r\n"));
        const QString closing = kHelpClosingTitle;
        QVERIFY(text.endsWith("\r\n\r\n" + QString(closing.size(), '-') + "\r\n" + closing + "\r\n"));
        QCOMPARE(QString(kHelpCaption), QString("Help for Quillon"));
        for (int section = 1; section <= kNumHelpSections; ++section)
            QVERIFY(!HelpParagraphs(section).isEmpty());
    }

    void writtenForLinux()
    {
        const QString text = BuildHelpText();
        // Volumes and folders, not drive letters or floppies.
        QVERIFY(!text.contains(QRegularExpression(R"(\b[A-Z]:\\)")));
        QVERIFY(!text.contains("floppy", Qt::CaseInsensitive));
        QVERIFY(text.contains("block size"));
        // The sections on purging and on filling a disk say what
        // overwriting cannot reach.
        for (int section : {8, 10}) {
            const QString body = HelpParagraphs(section).join('\n');
            for (const char *word : {"btrfs", "snapshots", "backups", "SSD"})
                QVERIFY2(body.contains(word), word);
        }
    }
};

QTEST_GUILESS_MAIN(HelpTextTest)
#include "HelpText_test.moc"
