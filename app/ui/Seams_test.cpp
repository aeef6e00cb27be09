#include "ui/Seams.h"

#include <QTest>

class SeamsTest : public QObject {
    Q_OBJECT

private slots:
    void defaultSuffixOfFilter_data();
    void defaultSuffixOfFilter();
};

void SeamsTest::defaultSuffixOfFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("operation files") << "Operation files (*.qns)" << "qns";
    QTest::newRow("old form with a bar") << "Operation files (*.qns) | *.qns" << "qns";
    QTest::newRow("first of several") << "Texts (*.txt *.text);;All (*)" << "txt";
    QTest::newRow("all files") << "All files (*)" << "";
    QTest::newRow("any extension") << "All files (*.*)" << "";
    QTest::newRow("no filter") << "" << "";
}

void SeamsTest::defaultSuffixOfFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QCOMPARE(DefaultSuffixOfFilter(filter), suffix);
}

QTEST_GUILESS_MAIN(SeamsTest)
#include "Seams_test.moc"
