/*
 * Tests ScriptedUser, which answers the program's message boxes, modal dialogs, file dialogs,
 * beeps and web addresses in place of a person. Most tests first queue what should come, then call
 * the same functions as the program (MsgBox, ShowModal and so on) and compare the answers and
 * records. Tests of wrong or missing calls send the reports to a Failures object instead of
 * failing themselves. The test of the real message box creates no ScriptedUser and presses a key
 * in the box that appears.
 */
#include "ui/Seams.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A dialog as the program builds them: created once, hidden by its buttons.
class frmProbe : public QDialog {
    Q_OBJECT
public:
    frmProbe()
    {
        setObjectName("frmProbe");
        auto *layout = new QVBoxLayout(this);
        auto *accept = new QPushButton("Accept", this);
        accept->setObjectName("cmdAccept");
        auto *ask = new QPushButton("Ask", this);
        ask->setObjectName("cmdAsk");
        layout->addWidget(accept);
        layout->addWidget(ask);
        // Hides the dialog without destroying it, so the caller can read blnAccept afterwards and
        // show the same object again.
        connect(accept, &QPushButton::clicked, this, [this] {
            blnAccept = true;
            hide();
        });
        connect(ask, &QPushButton::clicked, this, [this] {
            answer = MsgBox("Really?", "Probe", MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No);
        });
    }
    bool blnAccept = false;
    // Starts as a value that a Yes/No box cannot give, so a test can tell that the question was
    // really answered.
    MsgAnswer answer = MsgAnswer::OK;
};

// Collects what a ScriptedUser would report, so its failures can be tested.
struct Failures {
    QStringList messages;
    // The returned function keeps a pointer to this object, so a Failures must outlive the
    // ScriptedUser that uses it. The tests declare it first for that reason: the ScriptedUser's
    // destructor may still report.
    ScriptedUser::FailureSink sink()
    {
        return [this](const QString &m, const std::source_location &) { messages.append(m); };
    }
};

} // namespace

class ScriptedUserTest : public QObject {
    Q_OBJECT
private slots:
    void answersExpectedMessagesInOrder();
    void reportsUnexpectedMismatchedAndMissingMessages();
    void playsModalDialogs();
    void reportsUnscriptedAndUnclosedDialogs();
    void answersFileDialogsCountsBeepsAndCollectsAddresses();
    void restoresTheHandlersItFound();
    void realMessageBoxKeepsDefaultAndEscapeButtons_data();
    void realMessageBoxKeepsDefaultAndEscapeButtons();
    void twipsFollowLogicalDpi();
};

void ScriptedUserTest::answersExpectedMessagesInOrder()
{
    ScriptedUser user;
    // The scripted answer differs from the default button, so a MsgBox that merely returned its
    // default would fail the test.
    user.expectMessage("First", "Title", MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No)
        .withDefault(MsgAnswer::Yes);
    user.expectMessage("Second", "Error", MsgIcon::Information, MsgButtons::OK, MsgAnswer::OK);

    QCOMPARE(MsgBox("First", "Title", MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::Yes), MsgAnswer::No);
    // Leaves out the buttons and the default; the expectation above requires that this means a
    // plain OK box.
    QCOMPARE(MsgBox("Second", "Error", MsgIcon::Information), MsgAnswer::OK);
    QCOMPARE(user.messagesShown().size(), 2);
    QVERIFY(user.verify());
}

void ScriptedUserTest::reportsUnexpectedMismatchedAndMissingMessages()
{
    Failures failures;
    {
        ScriptedUser user;
        user.setFailureSink(failures.sink());
        user.expectMessage("Delete all?", "Purge files", MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes);
        user.expectMessage("Done.", "Purge files", MsgIcon::None, MsgButtons::OK, MsgAnswer::OK)
            .withDefault(MsgAnswer::OK);
        user.expectMessage("Never shown", "Purge files", MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);

        // A different text must not get the scripted Yes: it gets the
        // harmless closing answer instead.
        QCOMPARE(MsgBox("Delete some?", "Purge files", MsgIcon::Question, MsgButtons::YesNo), MsgAnswer::No);
        QCOMPARE(failures.messages.size(), 1);
        QVERIFY(failures.messages[0].contains("\"Delete some?\""));
        QVERIFY(failures.messages[0].contains("\"Delete all?\""));

        QCOMPARE(MsgBox("Done.", "Purge files", MsgIcon::None, MsgButtons::OK, MsgAnswer::OK), MsgAnswer::OK);
        // No new report: the mismatch used up the "Delete all?" entry, so "Done." was next in line
        // and matched.
        QCOMPARE(failures.messages.size(), 1);

        // The destructor reports what never came.
    }
    // One report more, for "Never shown" alone; the mismatched entry is not reported a second
    // time.
    QCOMPARE(failures.messages.size(), 2);
    QVERIFY(failures.messages[1].startsWith("Expected message box did not come"));
    QVERIFY(failures.messages[1].contains("\"Never shown\""));

    failures.messages.clear();
    ScriptedUser user;
    user.setFailureSink(failures.sink());
    // With nothing queued the box still gets an answer, here Cancel, so the calling code can go
    // on.
    QCOMPARE(MsgBox("Save changes?", "Quit", MsgIcon::Question, MsgButtons::YesNoCancel), MsgAnswer::Cancel);
    QCOMPARE(failures.messages.size(), 1);
    QVERIFY(failures.messages[0].startsWith("Unexpected message box"));
    QVERIFY(failures.messages[0].contains("\"Save changes?\""));
    QVERIFY(!user.verify());

    failures.messages.clear();
    user.expectMessage("Sure?", "Quit", MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
        .withDefault(MsgAnswer::No);
    // The text matches but the default button does not, and that is enough to withhold the
    // scripted Yes.
    QCOMPARE(MsgBox("Sure?", "Quit", MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes), MsgAnswer::No);
    QCOMPARE(failures.messages.size(), 1);
    QVERIFY(failures.messages[0].contains("default Yes"));
}

void ScriptedUserTest::playsModalDialogs()
{
    frmProbe probe;
    ScriptedUser user;
    bool sawItShown = false;
    // The script runs while ShowModal is waiting. A QVERIFY in here leaves only the lambda, so the
    // test goes on after ShowModal and repeats the important checks there.
    user.onModal("frmProbe", [&](QDialog *d) {
        sawItShown = d->isVisible() && d->isModal();
        // Opens a message box from within the modal dialog; it is answered from the queue before
        // the next click is made.
        QVERIFY(ScriptedUser::click(d, "cmdAsk"));
        QVERIFY(ScriptedUser::click(d, "cmdAccept"));
    });
    user.expectMessage("Really?", "Probe", MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
        .withDefault(MsgAnswer::No);

    ShowModal(&probe);
    QVERIFY(sawItShown);
    QVERIFY(probe.blnAccept);
    QVERIFY(probe.isHidden());
    QCOMPARE(probe.answer, MsgAnswer::Yes);

    // By class, typed, and shown again.
    probe.blnAccept = false;
    // Registered once but used for both showings below.
    user.onModal<frmProbe>([](frmProbe *d) { d->hide(); });
    // Without an object name the dialog can be recognised only by its class.
    probe.setObjectName(QString());
    ShowModal(&probe);
    ShowModal(&probe);
    // Still false, so the first script, which clicks Accept, did not run again.
    QVERIFY(!probe.blnAccept);
    // Includes the two showings without an object name, so the count does not depend on that name.
    QCOMPARE(user.modalCount("frmProbe"), 3);
    QVERIFY(user.verify());
}

void ScriptedUserTest::reportsUnscriptedAndUnclosedDialogs()
{
    Failures failures;
    frmProbe probe;
    ScriptedUser user;
    user.setFailureSink(failures.sink());

    // No script is registered: the dialog is reported and hidden, so ShowModal returns instead of
    // waiting for a user.
    ShowModal(&probe);
    QCOMPARE(failures.messages.size(), 1);
    QVERIFY(failures.messages[0].contains("Unexpected modal dialog frmProbe"));
    QVERIFY(probe.isHidden());

    // A script that leaves the dialog open is a different failure, but the dialog is hidden in
    // this case too.
    user.onModal("frmProbe", [](QDialog *) {});
    ShowModal(&probe);
    QCOMPARE(failures.messages.size(), 2);
    QVERIFY(failures.messages[1].contains("still shown"));
    QVERIFY(probe.isHidden());
}

void ScriptedUserTest::answersFileDialogsCountsBeepsAndCollectsAddresses()
{
    Failures failures;
    ScriptedUser user;
    user.setFailureSink(failures.sink());
    user.expectOpenFile("Load setup", "Operation files (*.qns)", "/tmp/a.qns").withStartPath("/tmp");
    user.expectSaveFile("Save setup", "", "");

    QCOMPARE(OpenFileDialog(nullptr, "Load setup", "Operation files (*.qns)", "/tmp"), QString("/tmp/a.qns"));
    QCOMPARE(SaveFileDialog(nullptr, "Save setup", "Operation files (*.qns)"), QString());
    QVERIFY(failures.messages.isEmpty());

    user.expectSaveFile("Save setup", "", "/tmp/b.qns");
    // The title fits the queued entry but the kind of dialog does not. The entry is used up all
    // the same, so the next call finds the queue empty and is reported as unexpected.
    QCOMPARE(OpenFileDialog(nullptr, "Save setup", ""), QString());
    QCOMPARE(failures.messages.size(), 1);
    QVERIFY(failures.messages[0].contains("open file dialog"));
    QCOMPARE(OpenFileDialog(nullptr, "Load setup", ""), QString());
    QVERIFY(failures.messages[1].startsWith("Unexpected open file dialog"));

    Beep();
    Beep();
    QCOMPARE(user.beeps(), 2);
    int unopened = 0;
    // The callback is for an address that could not be opened. It stays unused until
    // setWebAddressResult(false), and then runs before OpenWebAddress returns.
    OpenWebAddress("https://example.org/", [&] { ++unopened; });
    QCOMPARE(unopened, 0);
    user.setWebAddressResult(false);
    OpenWebAddress("mailto:a@example.org", [&] { ++unopened; });
    QCOMPARE(unopened, 1);
    // Both addresses are recorded, the one that failed to open included.
    QCOMPARE(user.openedWebAddresses(), QStringList({"https://example.org/", "mailto:a@example.org"}));
}

void ScriptedUserTest::restoresTheHandlersItFound()
{
    ScriptedUser outer;
    outer.expectMessage("Outer", "T", MsgIcon::None, MsgButtons::OK, MsgAnswer::OK);
    {
        ScriptedUser inner;
        inner.expectMessage("Inner", "T", MsgIcon::None, MsgButtons::OKCancel, MsgAnswer::Cancel);
        QCOMPARE(MsgBox("Inner", "T", MsgIcon::None, MsgButtons::OKCancel), MsgAnswer::Cancel);
    }
    // The inner object is gone by now, and the outer one answers again with its entry still in the
    // queue.
    QCOMPARE(MsgBox("Outer", "T", MsgIcon::None), MsgAnswer::OK);
}

void ScriptedUserTest::realMessageBoxKeepsDefaultAndEscapeButtons_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<MsgAnswer>("defaultButton");
    QTest::addColumn<int>("key");
    QTest::addColumn<MsgAnswer>("answer");

    // Escape must give the answer that declines: Cancel where there is one, otherwise No, and OK
    // when it is the only button.
    QTest::newRow("OK, escape") << MsgButtons::OK << MsgAnswer::OK << int(Qt::Key_Escape) << MsgAnswer::OK;
    QTest::newRow("OKCancel, escape") << MsgButtons::OKCancel << MsgAnswer::OK << int(Qt::Key_Escape) << MsgAnswer::Cancel;
    QTest::newRow("YesNo, escape") << MsgButtons::YesNo << MsgAnswer::Yes << int(Qt::Key_Escape) << MsgAnswer::No;
    QTest::newRow("YesNoCancel, escape") << MsgButtons::YesNoCancel << MsgAnswer::Yes << int(Qt::Key_Escape) << MsgAnswer::Cancel;
    QTest::newRow("YesNo, Enter on No") << MsgButtons::YesNo << MsgAnswer::No << int(Qt::Key_Return) << MsgAnswer::No;
    QTest::newRow("YesNoCancel, Enter on Cancel") << MsgButtons::YesNoCancel << MsgAnswer::Cancel << int(Qt::Key_Return) << MsgAnswer::Cancel;
    QTest::newRow("OKCancel, Enter on OK") << MsgButtons::OKCancel << MsgAnswer::OK << int(Qt::Key_Return) << MsgAnswer::OK;
    // OK is not among the buttons of a Yes/No box, so Enter is expected to give Yes.
    QTest::newRow("YesNo, default not shown") << MsgButtons::YesNo << MsgAnswer::OK << int(Qt::Key_Return) << MsgAnswer::Yes;
}

void ScriptedUserTest::realMessageBoxKeepsDefaultAndEscapeButtons()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(MsgAnswer, defaultButton);
    QFETCH(int, key);
    QFETCH(MsgAnswer, answer);

    QString seenText, seenTitle;
    // MsgBox blocks until the box is closed, so the key press is queued beforehand and runs in the
    // event loop of the box.
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        seenText = box->property("text").toString();
        seenTitle = box->windowTitle();
        QTest::keyClick(box, Qt::Key(key));
    });
    QCOMPARE(MsgBox("Real box", "Real title", MsgIcon::Warning, buttons, defaultButton), answer);
    // Stays empty if the timer found no modal window, so this also proves that a box was shown.
    QCOMPARE(seenText, QString("Real box"));
    QCOMPARE(seenTitle, QString("Real title"));
}

void ScriptedUserTest::twipsFollowLogicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // A twip is 1/1440 inch, so 1440 of them must equal the logical DPI, for example 96 pixels at
    // 96 DPI.
    QCOMPARE(TwipsToPixelsX(1440), qRound(screen->logicalDotsPerInchX()));
    // Two inches are rounded once, after multiplying: at 96.4 DPI that gives 193, not 2 * 96 =
    // 192.
    QCOMPARE(TwipsToPixelsY(2880), qRound(2 * screen->logicalDotsPerInchY()));
    QCOMPARE(TwipsToPixelsX(0), 0);
}

QTEST_MAIN(ScriptedUserTest)
#include "ScriptedUser_test.moc"
