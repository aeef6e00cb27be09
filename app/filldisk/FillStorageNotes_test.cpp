/*
 * Checks the reserved-blocks sentence alone, on figures passed in, so the rows need neither a real
 * volume nor a root account.
 */
#include "filldisk/FillStorageNotes.h"

#include <QLocale>
#include <QTest>

class FillStorageNotes_test : public QObject {
    Q_OBJECT

private slots:
    // The sentence prints its figure through the default locale; with US English set here, 4096
    // comes out as 4,096 whatever the machine's own settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void reservedBlocks_data()
    {
        QTest::addColumn<qint64>("free");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<bool>("root");
        QTest::addColumn<QString>("note");
        const QString kept = "4,096 bytes of this volume are kept for the system administrator: the dummy file "
                             "cannot fill them, and what lies in them stays unless the fill is run as root.";
        QTest::newRow("ordinary user, reserve") << qint64(8192) << qint64(4096) << false << kept;
        QTest::newRow("root fills the reserve") << qint64(8192) << qint64(4096) << true << QString();
        QTest::newRow("no reserve") << qint64(4096) << qint64(4096) << false << QString();
        // The difference decides, not what is left to the user: 4096 - 0 gives the same note as
        // 8192 - 4096 above.
        QTest::newRow("full volume, reserve left") << qint64(4096) << qint64(0) << false << kept;
    }

    void reservedBlocks()
    {
        QFETCH(qint64, free);
        QFETCH(qint64, available);
        QFETCH(bool, root);
        QFETCH(QString, note);
        QCOMPARE(ReservedBlocksNote(free, available, root), note);
    }
};

QTEST_GUILESS_MAIN(FillStorageNotes_test)
#include "FillStorageNotes_test.moc"
