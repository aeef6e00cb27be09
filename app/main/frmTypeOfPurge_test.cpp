// The type-of-purge dialog: its start values, the question of Accept around
// 30 overwrites, Cancel, Enter on the focused button, and which pass list is
// enabled.
#include "main/frmTypeOfPurge.h"
#include "ui/Seams.h"
#include "ui/testing/ScriptedUser.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The expected question is put together as this start, then "once." or "N times.", then an ending
// that depends on the number of overwrites.
const QString kStart = "In the type of purge specified each file will be overwritten ";
// Takes the place of "  Is this OK?" for a large number: in the rows below 30 overwrites still get
// the short ending and 32 get this one.
const QString kLarge = "\r\nThis is a rather large number of overwrites.  Are you sure you want to do this?";

// Picks a type and its pass count as a user would. The lists run from 1 to 9, so 5 passes are
// index 4. setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
// so the signal is emitted by hand.
void Choose(frmTypeOfPurge *d, int type, int passes)
{
    d->optPurgeType[type]->click();
    d->cboNumberOfPasses[type]->setCurrentIndex(passes - 1);
    emit d->cboNumberOfPasses[type]->activated(passes - 1);
}

}  // namespace

class frmTypeOfPurgeTest : public QObject {
    Q_OBJECT

private slots:
    // Type numbers count from 0 here while the captions count from 1, so GetPurgeType() == 1 is
    // the type the user sees as 2. Its 6 passes give 24 overwrites, 4 for each pass.
    void startsWithTypeTwoAndItsCounts()
    {
        frmTypeOfPurge d;
        QCOMPARE(d.windowTitle(), QString("What type of purge should be used?"));
        QCOMPARE(d.GetPurgeType(), 1);
        QCOMPARE(d.GetNumberOfPasses(), 6);
        QCOMPARE(d.GetNumOverwrites(), 24);
        const QStringList counts{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
        const int expected[3] = {9, 6, 3};
        for (int t = 0; t < 3; ++t) {
            QStringList items;
            for (int i = 0; i < d.cboNumberOfPasses[t]->count(); ++i)
                items << d.cboNumberOfPasses[t]->itemText(i);
            QCOMPARE(items, counts);
            QCOMPARE(d.cboNumberOfPasses[t]->currentText(), QString::number(expected[t]));
        }
        QCOMPARE(d.optPurgeType[2]->text(), QString("3. Alternate bit patterns plus random bytes"));
        QVERIFY(d.lblPurgeType[0]->text() == "Overwrite the data once with random bytes.");
        QVERIFY(d.lblDOD->text().startsWith("Both the type 2 purge (if done 6 times)"));
        QCOMPARE(d.lblNumberOfTimes->text(), QString("Number of times:"));
        // The objectName has to match as well as the pointer, since the Enter test finds its
        // widgets by name.
        QCOMPARE(d.findChild<QComboBox *>("cboNumberOfPasses_2"), d.cboNumberOfPasses[2]);
    }

    // The rows lie on both sides of the limit: 5 passes of 6 overwrites make 30, 8 passes of 4
    // make 32. The last row covers the wording "once" for a single overwrite.
    void acceptAsksAboutTheOverwrites_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("passes");
        QTest::addColumn<QString>("question");
        QTest::newRow("30: type 3, 5 times") << 2 << 5 << kStart + "30 times.  Is this OK?";
        QTest::newRow("32: type 2, 8 times") << 1 << 8 << kStart + "32 times." + kLarge;
        QTest::newRow("one pass of random bytes") << 0 << 1 << kStart + "once.  Is this OK?";
    }
    void acceptAsksAboutTheOverwrites()
    {
        QFETCH(int, type);
        QFETCH(int, passes);
        QFETCH(QString, question);
        frmTypeOfPurge d;
        ScriptedUser user;
        // The same question is expected twice, answered No and then Yes, to match the two clicks
        // on Accept below.
        user.expectMessage(question, "Confirm purge type", MsgIcon::None, MsgButtons::YesNo, MsgAnswer::No);
        user.expectMessage(question, "Confirm purge type", MsgIcon::None, MsgButtons::YesNo, MsgAnswer::Yes);
        user.onModal("frmTypeOfPurge", [&](QDialog *) {
            Choose(&d, type, passes);
            ScriptedUser::click(&d, "cmdAccept");
            QVERIFY2(d.isVisible(), "No keeps the dialog open");
            ScriptedUser::click(&d, "cmdAccept");
        });
        ShowModal(&d);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.GetPurgeType(), type);
        QCOMPARE(d.GetNumberOfPasses(), passes);
        QVERIFY(user.verify());
    }

    // Cancel undoes only the choice of type. The list of type 2 keeps the 5 set before Cancel, yet
    // GetNumberOfPasses gives 6, because it reads the list of the type that is selected again.
    void cancelRestoresTheTypeButKeepsCounts()
    {
        frmTypeOfPurge d;
        ScriptedUser user;
        user.onModal("frmTypeOfPurge", [&](QDialog *) {
            Choose(&d, 2, 5);
            QCOMPARE(d.GetPurgeType(), 2);
            ScriptedUser::click(&d, "cmdCancel");
        });
        ShowModal(&d);
        QCOMPARE(d.GetPurgeType(), 1);
        QCOMPARE(d.cboNumberOfPasses[2]->currentText(), QString("5"));
        QCOMPARE(d.GetNumberOfPasses(), 6);

        // Shows the same dialog a second time and leaves it by Escape, which must end like the
        // Cancel button: type 1 is back and the list of type 0 keeps its 2.
        user.onModal("frmTypeOfPurge", [&](QDialog *) {
            Choose(&d, 0, 2);
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        ShowModal(&d);
        QCOMPARE(d.GetPurgeType(), 1);
        QCOMPARE(d.cboNumberOfPasses[0]->currentText(), QString("2"));
    }

    // Enter on a pass list must act as Accept, while Enter on Cancel must close the dialog with no
    // question; "asked" tells the two apart.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("asked");
        QTest::newRow("Accept, where the focus starts") << "cmdAccept" << true;
        QTest::newRow("a pass list") << "cboNumberOfPasses_1" << true;
        QTest::newRow("Cancel") << "cmdCancel" << false;
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, focus);
        QFETCH(bool, asked);
        frmTypeOfPurge d;
        ScriptedUser user;
        if (asked)
            user.expectMessage(kStart + "24 times.  Is this OK?", "Confirm purge type", MsgIcon::None,
                               MsgButtons::YesNo, MsgAnswer::Yes);
        user.onModal("frmTypeOfPurge", [&](QDialog *) {
            QWidget *target = d.findChild<QWidget *>(focus);
            // The list of type 1 can take the focus because it is the enabled one at the start; a
            // disabled widget would not get it.
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
        });
        ShowModal(&d);
        QVERIFY(user.verify());
        QVERIFY(!d.isVisible());
        // Holds for each row: Accept keeps the untouched start type and Cancel restores it.
        QCOMPARE(d.GetPurgeType(), 1);
    }

    // The enabled list follows the option buttons while the dialog is visible. Cancel then goes
    // back to type 1, which the checks after ShowModal build on.
    void onlyTheChosenTypesListIsEnabledWhileShown()
    {
        frmTypeOfPurge d;
        ScriptedUser user;
        user.onModal("frmTypeOfPurge", [&](QDialog *) {
            QVERIFY(!d.cboNumberOfPasses[0]->isEnabled());
            QVERIFY(d.cboNumberOfPasses[1]->isEnabled());
            QVERIFY(!d.cboNumberOfPasses[2]->isEnabled());
            QCOMPARE(d.focusWidget(), d.cmdAccept);
            d.optPurgeType[2]->click();
            QVERIFY(!d.cboNumberOfPasses[1]->isEnabled());
            QVERIFY(d.cboNumberOfPasses[2]->isEnabled());
            ScriptedUser::click(&d, "cmdCancel");
        });
        ShowModal(&d);

        // While hidden, selecting a type (as the setup loader does) leaves
        // the lists alone.
        d.SelectPurgeType(0);
        // Type 0 is selected now, but the list of type 1 is still the enabled one, as Cancel left
        // it.
        QVERIFY(!d.cboNumberOfPasses[0]->isEnabled());
        QVERIFY(d.cboNumberOfPasses[1]->isEnabled());
        // A disabled list can still be set from code, and it counts: type 0 writes once per pass,
        // so 4 passes are 4 overwrites.
        d.SetNumberOfPasses(0, 4);
        QCOMPARE(d.GetNumOverwrites(), 4);
    }
};

QTEST_MAIN(frmTypeOfPurgeTest)
#include "frmTypeOfPurge_test.moc"
