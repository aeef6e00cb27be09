// The question a purge asks and the confirmation window with its options.
#include "run/PurgeConfirmationText.h"
#include "report/frmPurgeConfirmation.h"
#include "ui/Seams.h"
#include "ui/testing/ScriptedUser.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Checks the wording of the question separately from the window that shows it. The question rows
// go straight to ComposePurgeConfirmation, with no window involved. The window slots set the
// public fields of frmPurgeConfirmation, register a handler with ScriptedUser and then call
// ShowModal, during which the handler inspects and clicks. Results are read from the fields after
// ShowModal returns. The slots work on the window that Instance() hands out, so each sets the
// boxes and fields it depends on first.
class PurgeConfirmationTest : public QObject {
    Q_OBJECT
private slots:
    void question_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("filespec");
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("question");
        const QString win = QStringLiteral("C:\\data\\");
        QTest::newRow("all, 5, flat") << win << "*.*" << false << qint64(5)
            << "Are you sure that you want to purge\r\nall 5 files in C:\\data\\ ?\r\n(This will permanently destroy all data in these files.)";
        // With "*.*" the count picks the words: 1 gives "the single file", 2 gives "both files",
        // and 5 or 0 is written as a number.
        QTest::newRow("all, 1, flat") << win << "*.*" << false << qint64(1)
            << "Are you sure that you want to purge\r\nthe single file in C:\\data\\ ?\r\n(This will permanently destroy all data in these files.)";
        QTest::newRow("all, 2, subfolders") << win << "*.*" << true << qint64(2)
            << "Are you sure that you want to purge\r\nboth files in C:\\data\\\r\nand all files in all subfolders?\r\n(This will permanently destroy all data in these files.)";
        QTest::newRow("txt, 3, subfolders") << win << "*.txt" << true << qint64(3)
            << "Are you sure that you want to purge\r\nthe 3 files C:\\data\\*.txt\r\nand all files of the form \"*.txt\" in all subfolders?\r\n(This will permanently destroy all data in these files.)";
        // A pattern that matches one file drops the number but stays plural, since the filespec
        // could still name several. The row with 0 matches reads the same way.
        QTest::newRow("txt, 1, flat") << win << "*.txt" << false << qint64(1)
            << "Are you sure that you want to purge\r\nthe files C:\\data\\*.txt ?\r\n(This will permanently destroy all data in these files.)";
        // A filespec without wildcards is the one case that ends in "this file". Adding
        // subfolders, as in the next row, turns the ending back to "these files", because the same
        // name may occur in many folders.
        QTest::newRow("one file, flat") << win << "report.doc" << false << qint64(1)
            << "Are you sure that you want to purge\r\nthe file C:\\data\\report.doc ?\r\n(This will permanently destroy all data in this file.)";
        QTest::newRow("one file, subfolders") << win << "report.doc" << true << qint64(1)
            << "Are you sure that you want to purge\r\nthe file C:\\data\\report.doc\r\nand all files of the form \"report.doc\" in all subfolders?\r\n(This will permanently destroy all data in these files.)";
        const QString posix = QStringLiteral("/home/ann/Old Mail/");
        QTest::newRow("posix, all, 0, subfolders") << posix << "*.*" << true << qint64(0)
            << "Are you sure that you want to purge\r\nall 0 files in /home/ann/Old Mail/\r\nand all files in all subfolders?\r\n(This will permanently destroy all data in these files.)";
        QTest::newRow("posix, pattern, 0") << posix << "?.Txt" << false << qint64(0)
            << "Are you sure that you want to purge\r\nthe files /home/ann/Old Mail/?.Txt ?\r\n(This will permanently destroy all data in these files.)";
        QTest::newRow("posix, one file, keeps case") << posix << "Notes.TXT" << false << qint64(1)
            << "Are you sure that you want to purge\r\nthe file /home/ann/Old Mail/Notes.TXT ?\r\n(This will permanently destroy all data in this file.)";
        // A folder that could not be read has no count to show.
        QTest::newRow("all, unreadable") << posix << "*.*" << true << qint64(-1)
            << "Are you sure that you want to purge\r\nall files in /home/ann/Old Mail/\r\nand all files in all subfolders?\r\n(This will permanently destroy all data in these files.)";
        // A lone "*" is worded as a pattern, not as "all files" like "*.*", and 40000 appears
        // without a thousands separator.
        QTest::newRow("pattern, 40000") << posix << "*" << false << qint64(40000)
            << "Are you sure that you want to purge\r\nthe 40000 files /home/ann/Old Mail/* ?\r\n(This will permanently destroy all data in these files.)";
    }
    void question()
    {
        QFETCH(QString, folder);
        QFETCH(QString, filespec);
        QFETCH(bool, subfolders);
        QFETCH(qint64, count);
        QFETCH(QString, question);
        // The plural flag is derived from the filespec by IsMultipleFiles instead of being a
        // column, so each row also covers that decision.
        QCOMPARE(ComposePurgeConfirmation(folder, filespec, subfolders, IsMultipleFiles(filespec), count),
                 question);
    }

    void showingPreparesTheWindow_data()
    {
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one file") << false << qint64(1) << "Yes, purge this file";
        // The caption is plural when subfolders are included or the count is above 1. A count of 0
        // without subfolders therefore reads like a count of 1, while a count of 1 with subfolders
        // is plural.
        QTest::newRow("no file counted") << false << qint64(0) << "Yes, purge this file";
        QTest::newRow("two files") << false << qint64(2) << "Yes, purge these files";
        QTest::newRow("subfolders") << true << qint64(1) << "Yes, purge these files";
    }
    void showingPreparesTheWindow()
    {
        QFETCH(bool, subfolders);
        QFETCH(qint64, count);
        QFETCH(QString, caption);
        frmPurgeConfirmation &w = frmPurgeConfirmation::Instance();
        // Every box starts ticked. Otherwise the check that the two folder boxes are cleared
        // without subfolders could pass on boxes that were never ticked.
        for (QCheckBox *box : w.findChildren<QCheckBox *>())
            box->setChecked(true);
        w.blnSubdirectories = subfolders;
        w.intNumFiles = count;
        w.strPurgeConfirmationMessage = QStringLiteral("Question?");
        // A stale true, as an earlier confirmation would leave; the handler expects showing the
        // window to have reset it to false.
        w.blnConfirm = true;

        ScriptedUser user;
        // Must be registered before ShowModal, which does not return until the dialog closes. The
        // click on cmdCancel at the end of the handler is what ends it.
        user.onModal("frmPurgeConfirmation", [&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Purge confirmation"));
            QCOMPARE(w.lblMessage->text(), QStringLiteral("Question?"));
            QCOMPARE(w.cmdDoPurge->text(), caption);
            QCOMPARE(w.cmdCancel->text(), QStringLiteral("No, cancel this purge"));
            QCOMPARE(w.blnConfirm, false);
            QCOMPARE(QApplication::focusWidget(), w.cmdCancel);
            // Folder options keep their state only while subfolders are included.
            QCOMPARE(w.chkDeleteEmptyFolders->isEnabled(), subfolders);
            QCOMPARE(w.chkFolderNamesOnly->isEnabled(), subfolders);
            QCOMPARE(w.chkDeleteEmptyFolders->isChecked(), subfolders);
            QCOMPARE(w.chkFolderNamesOnly->isChecked(), subfolders);
            // These three options do not depend on subfolders, so they stay enabled and ticked in
            // all rows.
            for (QCheckBox *box : {w.chkPurgeSlack, w.chkDoNotDeletePurgedFiles, w.chkOKToPurgeReadOnlyFiles}) {
                QVERIFY(box->isEnabled());
                QVERIFY(box->isChecked());
            }
            ScriptedUser::click(d, "cmdCancel");
        });
        // focusWidget() only reports a widget of the active window, and the handler compares it
        // with cmdCancel.
        QApplication::setActiveWindow(&w);
        ShowModal(&w);
        QCOMPARE(user.beeps(), 1);
        QCOMPARE(user.modalCount("frmPurgeConfirmation"), 1);
        QCOMPARE(w.blnConfirm, false);
    }

    void confirmingCopiesTheOptions()
    {
        frmPurgeConfirmation &w = frmPurgeConfirmation::Instance();
        // Earlier rows ticked the boxes, so they are cleared here and the loop below confirms that
        // none is left ticked.
        w.ClearOptions();
        for (QCheckBox *box : w.findChildren<QCheckBox *>())
            QVERIFY(!box->isChecked());
        // Including subfolders enables the folder options; without this the click on
        // chkDeleteEmptyFolders would have no effect.
        w.blnSubdirectories = true;
        w.intNumFiles = 3;
        // These flags start out opposite to their unticked boxes. Both must be false after
        // confirming, which shows that unticked boxes are copied as well as ticked ones.
        w.blnPurgeSlack = w.blnDoNotDeletePurgedFiles = true;

        ScriptedUser user;
        user.onModal("frmPurgeConfirmation", [&](QDialog *d) {
            ScriptedUser::click(d, "chkOKToPurgeReadOnlyFiles");
            QCOMPARE(QApplication::focusWidget(), w.cmdCancel);   // Enter still cancels
            ScriptedUser::click(d, "chkDeleteEmptyFolders");
            // Two clicks cancel out: the box goes from unticked to ticked and back, so
            // blnPurgeSlack must end up false.
            ScriptedUser::click(d, "chkPurgeSlack");
            ScriptedUser::click(d, "chkPurgeSlack");
            ScriptedUser::click(d, "cmdDoPurge");
        });
        QApplication::setActiveWindow(&w);
        ShowModal(&w);
        QVERIFY(w.blnConfirm);
        QVERIFY(!w.blnPurgeSlack);
        QVERIFY(!w.blnDoNotDeletePurgedFiles);
        QVERIFY(w.blnOKToPurgeReadOnlyFiles);
        QVERIFY(!w.blnFolderNamesOnly);
        QVERIFY(w.blnDeleteEmptyFolders);

        // Cancel and a plain close both leave blnConfirm false and the flags
        // as they were (they are copied only on confirmation).
        for (const char *how : {"cancel", "close"}) {
            // Registered anew for each way of leaving. Capturing how by reference is sound because
            // ShowModal runs the handler within the same loop pass.
            user.onModal("frmPurgeConfirmation", [&](QDialog *d) {
                ScriptedUser::click(d, "chkFolderNamesOnly");
                if (qstrcmp(how, "cancel") == 0)
                    ScriptedUser::click(d, "cmdCancel");
                else
                    d->close();
            });
            ShowModal(&w);
            QVERIFY(!w.blnConfirm);
            QVERIFY(!w.blnFolderNamesOnly);
            // Still true from the confirmed round above, so neither way of leaving resets flags
            // that were already copied.
            QVERIFY(w.blnDeleteEmptyFolders);
        }
    }
};

// Runs the slots in the order they are declared, under a QApplication, which the widgets need.
QTEST_MAIN(PurgeConfirmationTest)
#include "PurgeConfirmation_test.moc"
