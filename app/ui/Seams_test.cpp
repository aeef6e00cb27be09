/*
 * Checks the suffix taken from a file filter and the failure report of the web address opener. For
 * the latter, a small script in a temporary folder plays xdg-open, found there through PATH, and
 * the test waits for its end before it counts the reports.
 */
#include "ui/Seams.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class SeamsTest : public QObject {
    Q_OBJECT

private slots:
    void defaultSuffixOfFilter_data();
    void defaultSuffixOfFilter();
    void webAddressOpenerFailure_data();
    void webAddressOpenerFailure();
};

void SeamsTest::defaultSuffixOfFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("operation files") << "Operation files (*.qns)" << "qns";
    // The capture stops at the closing parenthesis and only the first match is used, so the
    // pattern after the bar plays no part.
    QTest::newRow("old form with a bar") << "Operation files (*.qns) | *.qns" << "qns";
    QTest::newRow("first of several") << "Texts (*.txt *.text);;All (*)" << "txt";
    QTest::newRow("all files") << "All files (*)" << "";
    // The character after "*." may not be another star, so "*.*" does not match and the suffix
    // stays empty.
    QTest::newRow("any extension") << "All files (*.*)" << "";
    QTest::newRow("no filter") << "" << "";
}

void SeamsTest::defaultSuffixOfFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QCOMPARE(DefaultSuffixOfFilter(filter), suffix);
}


// The opener's exit status decides, not whether it started: xdg-open starts
// and then fails when no browser is installed.
void SeamsTest::webAddressOpenerFailure_data()
{
    QTest::addColumn<QByteArray>("opener");  // the script standing in for xdg-open; empty: none
    QTest::addColumn<bool>("failed");
    QTest::newRow("opened") << QByteArray("#!/bin/sh\nexit 0\n") << false;
    QTest::newRow("no browser") << QByteArray("#!/bin/sh\nexit 3\n") << true;
    // A killed script has no normal exit, so here the exit status, not the code, tells of the
    // failure.
    QTest::newRow("killed") << QByteArray("#!/bin/sh\nkill -9 $$\n") << true;
    QTest::newRow("no opener") << QByteArray() << true;
}

void SeamsTest::webAddressOpenerFailure()
{
    QFETCH(QByteArray, opener);
    QFETCH(bool, failed);
    QTemporaryDir bin;
    if (!opener.isEmpty()) {
        QFile script(bin.filePath("xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(opener);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // With this folder alone in PATH, the desktop's own xdg-open cannot be started, and an empty
    // folder gives the failed start.
    qputenv("PATH", QFile::encodeName(bin.path()));
    int failures = 0;
    OpenWebAddress("file:///usr/share/doc/quillon/html/index.html", [&] { ++failures; });
    qputenv("PATH", path);
    // The opener ends within moments; its end is what is told.
    QTRY_VERIFY_WITH_TIMEOUT(QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(), 10000);
    // The process object goes only after the slot that calls back has returned, so the count is
    // final, and a second report would show as 2.
    QCOMPARE(failures, failed ? 1 : 0);
}

QTEST_GUILESS_MAIN(SeamsTest)
#include "Seams_test.moc"
