#include "run/ReportBuffer.h"

#include <QTest>

class ReportBufferTest : public QObject {
    Q_OBJECT

private slots:
    void appendStopsAtTheCapacity()
    {
        ReportBuffer buffer(10);
        QVERIFY(buffer.Append(u"12345"));
        QVERIFY(buffer.Append(u"67890"));
        QVERIFY(!buffer.Append(u"x"));
        QCOMPARE(buffer.Text(), QStringLiteral("1234567890"));
        // The closing lines of a run always go in.
        buffer.AppendClosing(u"\r\n");
        QCOMPARE(buffer.Size(), 12);
    }

    void cutTailTakesTheLastCharacters()
    {
        ReportBuffer buffer;
        buffer.Append(u"abcdef");
        buffer.CutTail(4);
        QCOMPARE(buffer.Text(), QStringLiteral("ab"));
        buffer.CutTail(500);
        QVERIFY(buffer.IsEmpty());
    }

    // The text area is fed only what it has not shown; a cut into what it
    // has shown, or a clear, makes it start over.
    void viewSeesNewTextAndStartsOverAfterACut()
    {
        ReportBuffer buffer;
        buffer.Append(u"line 1\r\n");
        QCOMPARE(buffer.Unviewed().toString(), QStringLiteral("line 1\r\n"));
        buffer.MarkViewed();
        buffer.Append(u"line 2\r\n");
        QCOMPARE(buffer.Unviewed().toString(), QStringLiteral("line 2\r\n"));
        QVERIFY(!buffer.ViewNeedsReset());
        buffer.MarkViewed();

        buffer.CutTail(3);
        QVERIFY(buffer.ViewNeedsReset());
        buffer.ViewWasReset();
        QCOMPARE(buffer.Unviewed().toString(), QStringLiteral("line 1\r\nline "));

        buffer.MarkViewed();
        buffer.Append(u" 3");
        buffer.CutTail(2);  // only unviewed text: the view keeps what it has
        QVERIFY(!buffer.ViewNeedsReset());

        buffer.Clear();
        QVERIFY(buffer.ViewNeedsReset());
    }

    // A purge's progress word, shown and then cut from the end of its line:
    // the view drops those characters instead of starting over.
    void viewDropsAShownWordCutFromItsLastLine()
    {
        ReportBuffer buffer;
        buffer.Append(u"a.txt (9 bytes) purging...");
        buffer.MarkViewed();
        buffer.CutTail(11);
        QVERIFY(!buffer.ViewNeedsReset());
        QCOMPARE(buffer.ViewChop(), qsizetype(11));
        buffer.Append(u" purged.\r\n");
        QCOMPARE(buffer.Unviewed().toString(), QStringLiteral(" purged.\r\n"));
        buffer.MarkViewed();
        QCOMPARE(buffer.ViewChop(), qsizetype(0));

        buffer.CutTail(3);   // across a line end: start over
        QVERIFY(buffer.ViewNeedsReset());
        QCOMPARE(buffer.ViewChop(), qsizetype(0));
    }
};

QTEST_MAIN(ReportBufferTest)
#include "ReportBuffer_test.moc"
