// Fitting a window's frame into a screen's available area: it moves only as
// far as needed, and a frame too large keeps its title bar on the screen.
#include "ui/WindowPlacement.h"

#include <QTest>

class WindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void fittedFrame_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        // The area: a panel of 30 at the top of an 853 x 480 screen.
        QTest::newRow("inside stays") << QRect(100, 100, 300, 200) << QRect(100, 100, 300, 200);
        QTest::newRow("touching the edges stays") << QRect(0, 30, 853, 450) << QRect(0, 30, 853, 450);
        QTest::newRow("below the bottom moves up") << QRect(120, 400, 400, 300) << QRect(120, 180, 400, 300);
        QTest::newRow("past the right moves left") << QRect(700, 100, 300, 200) << QRect(553, 100, 300, 200);
        QTest::newRow("past a corner moves both ways") << QRect(800, 470, 300, 200) << QRect(553, 280, 300, 200);
        QTest::newRow("under the panel moves down") << QRect(-20, 0, 300, 200) << QRect(0, 30, 300, 200);
        QTest::newRow("too tall keeps its top") << QRect(100, 200, 300, 600) << QRect(100, 30, 300, 600);
        QTest::newRow("too wide keeps its left") << QRect(300, 100, 900, 200) << QRect(0, 100, 900, 200);
    }
    void fittedFrame()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        QCOMPARE(FittedFrame(frame, QRect(0, 30, 853, 450)), fitted);
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "WindowPlacement_test.moc"
