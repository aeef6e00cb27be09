/*
 * Walks the application's top-level widgets, failing the test at the first one still visible, or
 * hiding those other than except.
 */
#include "ui/testing/LeftWindows.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

void VerifyNoWindowLeftOpen()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + " left open"));
}

void HideWindows(const QWidget *except)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != except)
            window->hide();
    }
}
