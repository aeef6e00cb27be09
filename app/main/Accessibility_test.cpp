// The program without a mouse: the main window driven by the keyboard alone
// through a whole purge, every command pressed through the accessibility
// interface (as a screen reader, switch or voice control does), F1 and the
// mnemonics, and the accessible tree of every window: each control named,
// each toggle with its state, each window announced as a window with its
// title.
#include "filldisk/FillDiskSystem.h"
#include "filldisk/frmFillDisk.h"
#include "filldisk/frmSpecifyDrive.h"
#include "help/frmCredits.h"
#include "help/frmHelp.h"
#include "main/CommandButton.h"
#include "main/MainTexts.h"
#include "main/RunCommands.h"
#include "main/frmMain.h"
#include "main/frmSpecifyDirectory.h"
#include "main/frmSpecifyFiles.h"
#include "main/frmTypeOfPurge.h"
#include "main/testing/MainWindowFixture.h"
#include "report/frmAntiVirusQuery.h"
#include "report/frmConfirmFiles.h"
#include "report/frmPurgeConfirmation.h"
#include "report/frmPurgeWarning.h"
#include "report/frmReport.h"
#include "scrambler/frmScrambler.h"
#include "ui/testing/LeftWindows.h"
#include "ui/testing/ScriptedUser.h"
#include "util/FileProc.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// A key as the user types it: to the window's focused control.
void Press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // QWidget::focusWidget gives the child that would hold the focus once the window is active, so
    // keys reach the right control even when the window system has not activated the window. A
    // window without such a child takes the key itself.
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key, modifiers);
}

// Tab until target has the focus; false after a full round without it.
bool TabTo(QWidget *window, QWidget *target)
{
    // Forty presses are a ceiling, not a measured round: it has to exceed the number of tab stops
    // in the windows tested, or a reachable control would count as unreachable. A target that
    // already has the focus costs no key press.
    for (int i = 0; i < 40 && window->focusWidget() != target; ++i)
        Press(window, Qt::Key_Tab);
    // The loop also ends when the presses run out, so the focus is compared once more.
    return window->focusWidget() == target;
}

// Roles a user operates, for which an empty name is a fault. Any other role, such as a frame or a
// label, is walked through without that demand, so a new kind of control goes unchecked until its
// role is listed here.
bool IsNamedRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::ProgressBar:
    case QAccessible::Slider:
    case QAccessible::Tree:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

// Every control below iface with what a screen reader would miss.
void CollectFaults(QAccessibleInterface *iface, const QString &path, QStringList *faults)
{
    // The walk goes depth first and appends to one shared list, so a single run reports the faults
    // of the whole window. The path grows by one step per level and tells where in the tree a
    // nameless control sits.
    const QAccessible::Role role = iface->role();
    // Parts of a control that are no QObject themselves, such as the items of a list, give null
    // here. Both uses below allow for that: the path falls back on the role, and qobject_cast
    // turns null into null.
    QObject *object = iface->object();
    // An object without an objectName appears as its role in hexadecimal; a nameless push button
    // (QAccessible::PushButton, 0x2b) adds "/2b" to the path.
    const QString here = path + QLatin1Char('/') + (object && !object->objectName().isEmpty()
                                                        ? object->objectName()
                                                        : QString::number(int(role), 16));
    // A scroll bar is the text area's own part, and a drop-down's popup list
    // is named by the drop-down itself.
    if (role == QAccessible::ScrollBar)
        return;
    // The name is trimmed first, so one made of blanks counts as missing.
    if (IsNamedRole(role) && iface->text(QAccessible::Name).trimmed().isEmpty())
        faults->append(here + QStringLiteral(": no name"));
    // The accessible state is compared with the button itself, so a toggle fails both when it is
    // not announced as checkable and when it is announced as on while it is off, or the reverse.
    if (auto *button = qobject_cast<QAbstractButton *>(object); button && button->isCheckable()) {
        const QAccessible::State state = iface->state();
        if (!state.checkable || bool(state.checked) != button->isChecked())
            faults->append(here + QStringLiteral(": a toggle without its state"));
    }
    // The drop-down has had its own name checked by now, which is why this return stands after
    // that test while the one for scroll bars stands before it.
    if (role == QAccessible::ComboBox)
        return;
    // An interface may count a child it has no interface for; such a gap is passed over.
    for (int i = 0; i < iface->childCount(); ++i) {
        if (QAccessibleInterface *child = iface->child(i))
            CollectFaults(child, here, faults);
    }
}

// The window itself is held to different rules from its controls: its role must be that of a
// window or dialog and it needs a title. Its children then go through CollectFaults. An empty list
// means that no fault was found.
QStringList AccessibleFaults(QWidget *window)
{
    QStringList faults;
    // The interface belongs to Qt's accessibility cache, so nothing here deletes it.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
    if (!iface)
        return {window->objectName() + QStringLiteral(": no accessible interface")};
    // Both roles are accepted because the main window and the dialogs pass through the same check.
    const QAccessible::Role role = iface->role();
    if (role != QAccessible::Window && role != QAccessible::Dialog)
        faults << window->objectName() + QStringLiteral(": announced with role 0x%1, not as a window").arg(int(role), 0, 16);
    if (iface->text(QAccessible::Name).isEmpty())
        faults << window->objectName() + QStringLiteral(": a window without a title");
    for (int i = 0; i < iface->childCount(); ++i)
        CollectFaults(iface->child(i), window->objectName(), &faults);
    return faults;
}

// The two actions reach the command by different routes. Press is an animated click that arrives
// later as clicked; toggle flips the checked state at once and arrives as toggled. CommandButton
// turns either into released(Qt::LeftButton), so a caller has to wait for the button to come up
// before it looks at the outcome.
void PressThroughAccessibility(QWidget *control)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    QVERIFY(iface);
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    // A toggle offers "toggle" instead of "press".
    const QString action = actions->actionNames().contains(QAccessibleActionInterface::pressAction())
        ? QAccessibleActionInterface::pressAction()
        : QAccessibleActionInterface::toggleAction();
    // Toggle was taken as the fallback without asking whether it is offered. This check settles
    // that, and on failure prints the actions the control does have.
    QVERIFY2(actions->actionNames().contains(action), qPrintable(actions->actionNames().join(", ")));
    actions->doAction(action);
}

// Counts the commands placed directly in the column; a button nested in a further container would
// not be found.
QList<CommandButton *> Commands(const frmMain &w)
{
    return w.fraMenu->findChildren<CommandButton *>(Qt::FindDirectChildrenOnly);
}

// A machine with no volumes to list, so that the drive window looks the same whatever drives the
// computer running the test has.
FillDiskSystem NoDrives()
{
    FillDiskSystem system;
    system.listVolumes = [] { return QList<VolumeInfo>(); };
    system.firstFixedDrive = [] { return QStringLiteral("/"); };
    return system;
}

}  // namespace

// Each test creates its ConfigHome and ScriptedUser before the main window. Locals are destroyed
// in reverse order, so the main window goes while both still exist; keep that order in new tests.
class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    // The windows' texts are compared literally, so the locale is fixed rather than taken from the
    // machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Qt Test runs this after each test function and each data row, also after a failed one, so a
    // window left open by a failure does not disturb the next row.
    void cleanup() { HideWindows(); }

    // Single file, Confirm files?, Purge files, the confirmation, the
    // per-file questions and the report: Tab, Space and Enter only.
    void aWholePurgeByKeyboardAlone()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectRunCommands(*w);
        QTemporaryDir tmp;
        const QString file = tmp.path() + "/secret.txt";
        WriteBytes(file, "secret");
        // The premise of the Space pressed on "Confirm files?" below: the command flips the flag,
        // so one press turns it on only if it starts off.
        QVERIFY(!w->blnConfirmFiles);

        // The answer is laid down before the key press, because the file dialog opens and closes
        // inside that press.
        user.expectOpenFile("Specify file to be purged.", QString(), file);
        // Fixes where the tabbing begins.
        QCOMPARE(w->focusWidget(), w->cmdSpecifyDirectory);
        QVERIFY(TabTo(w.get(), w->cmdSingleFile));
        Press(w.get(), Qt::Key_Space);
        QVERIFY(user.verify());
        // The dialog returned a full path; the file specification holds its last part alone.
        QCOMPARE(w->strFilespec, QString("secret.txt"));

        QVERIFY(TabTo(w.get(), w->cmdConfirmFiles));
        Press(w.get(), Qt::Key_Space);
        // Flag and mark are checked apart. A click does not change the mark, since CommandButton's
        // nextCheckState does nothing; it appears because the command sets it through SetState.
        QVERIFY(w->blnConfirmFiles);
        QVERIFY(w->cmdConfirmFiles->isChecked());

        // Taken before the purge starts, for the comparison made while the file question is open.
        QRect mainWindowPlace = w->geometry();
        user.onModal("frmPurgeConfirmation", [](QDialog *d) {
            // The focus starts on "No, cancel this purge"; one step back is "Yes".
            auto *confirmation = static_cast<frmPurgeConfirmation *>(d);
            QCOMPARE(d->focusWidget(), confirmation->cmdCancel);
            Press(d, Qt::Key_Backtab);
            QCOMPARE(d->focusWidget(), confirmation->cmdDoPurge);
            Press(d, Qt::Key_Space);
        });
        user.onModal("frmConfirmFiles", [&](QDialog *d) {
            // The main window stays where it is, shown, while the file is asked about.
            QVERIFY(w->isVisible());
            QCOMPARE(w->geometry(), mainWindowPlace);
            auto *question = static_cast<frmConfirmFiles *>(d);
            QVERIFY(TabTo(d, question->cmdYes));
            // Space: Enter presses no button here, so that a user hammering
            // Enter does not purge file after file.
            Press(d, Qt::Key_Space);
        });
        // Index 1 is "Purge files".
        QVERIFY(TabTo(w.get(), w->cmdProcessFiles[1]));
        // CommandButton answers Return with click(), so the confirmation, the file question and
        // the purge run within this key press. The handlers above must therefore be in place
        // already, and the checks below need no waiting.
        Press(w.get(), Qt::Key_Return);

        // One file, one question.
        QCOMPARE(user.modalCount("frmConfirmFiles"), 1);
        QVERIFY(!QFile::exists(file));
        frmReport *report = ReportWindowOf(*w);
        QVERIFY(report && report->isVisible());
        // The size comes from the content written above: "secret" is six bytes.
        QVERIFY(report->ReportText().contains("secret.txt (6 bytes) purged."));
        auto *close = report->findChild<QPushButton *>("cmdClose");
        QVERIFY(TabTo(report, close));
        Press(report, Qt::Key_Space);
        // The window is still asked about after its Close button was pressed, so closing has to
        // hide it and not delete it.
        QVERIFY(!report->isVisible());
    }

    // The question for each file opens where the last one was left.
    void theFileQuestionKeepsItsPlace()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        ConnectRunCommands(*w);
        QTemporaryDir tmp;
        // Three files are the fewest that serve: the second shows that the new place was taken
        // over, the third that it stays put.
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            WriteBytes(tmp.path() + '/' + name, "secret");
        // The folder is assigned with its closing slash, and the flags are set directly, so that
        // no dialog but the confirmation and the file questions takes part.
        w->strDirpath = tmp.path() + '/';
        w->strFilespec = "*.txt";
        w->blnSubdirectories = false;
        w->blnConfirmFiles = true;
        user.onModal("frmPurgeConfirmation", [](QDialog *d) { ScriptedUser::click(d, "cmdDoPurge"); });
        QList<QPoint> places;
        user.onModal("frmConfirmFiles", [&](QDialog *d) {
            QVERIFY(w->isVisible());
            // Noted before the move, so each entry is the place where the question opened.
            places << d->pos();
            // The user moves the first question aside; the next ones open there.
            if (places.size() == 1)
                d->move(d->pos() + QPoint(30, 40));
            // "No" keeps the file and lets the purge go on to the next one.
            ScriptedUser::click(d, "cmdNo");
        });
        QTest::mouseClick(w->cmdProcessFiles[1], Qt::LeftButton);
        QCOMPARE(places.size(), 3);
        // With the first question at P, the list reads P, P + (30, 40), P + (30, 40). A place that
        // drifted by the title bar's height or repeated the offset at each opening would break
        // this line while the next one could still hold.
        QCOMPARE(places[2], places[1]);
        QCOMPARE(places[1], places[0] + QPoint(30, 40));
    }

    // The outcome column steers the checks: a value beginning with "frm" is a dialog counted by
    // that name, a value ending in "Requested" is a signal of frmMain, and the rest are phrases
    // the test compares word for word. A new row needs a value that one of the branches knows.
    void pressActionRunsEachCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("Single file") << "cmdSingleFile" << "open file dialog";
        QTest::newRow("Specify folder") << "cmdSpecifyDirectory" << "frmSpecifyDirectory";
        QTest::newRow("Specify files") << "cmdSpecifyFiles" << "frmSpecifyFiles";
        QTest::newRow("Subfolders?") << "cmdSubdirectories" << "subfolders toggled";
        QTest::newRow("List files") << "cmdProcessFiles_2" << "listFilesRequested";
        QTest::newRow("Confirm files?") << "cmdConfirmFiles" << "confirm toggled";
        QTest::newRow("Type of purge") << "cmdTypeOfPurge" << "frmTypeOfPurge";
        QTest::newRow("Purge files") << "cmdProcessFiles_1" << "purgeFilesRequested";
        QTest::newRow("Fill disk") << "cmdFillDisk" << "fillDiskRequested";
        QTest::newRow("Report window") << "cmdReportScreen" << "reportWindowRequested";
        QTest::newRow("Setup") << "cmdSetup" << "setup panel";
        QTest::newRow("Help") << "cmdHelp" << "helpRequested";
        QTest::newRow("Quit") << "cmdQuit" << "closed";
    }
    void pressActionRunsEachCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, outcome);
        ConfigHome config;
        ScriptedUser user;
        QTemporaryDir tmp;
        const QString folder = MakeFolder(tmp.path(), "data", true);
        auto w = StartMainWindow();
        w->strDirpath = folder;
        w->ShowTarget();
        w->ShowSubfolders();
        // Toggles are judged against the value before the press, so the test does not depend on
        // how the flags start.
        const bool subfolders = w->blnSubdirectories;
        const bool confirm = w->blnConfirmFiles;

        // The spies have to exist before the press. The requests are not connected to the code
        // that carries them out in this test, so "Purge files" and "Fill disk" end as recorded
        // signals.
        QSignalSpy list(w.get(), &frmMain::listFilesRequested);
        QSignalSpy purge(w.get(), &frmMain::purgeFilesRequested);
        QSignalSpy fill(w.get(), &frmMain::fillDiskRequested);
        QSignalSpy reportWindow(w.get(), &frmMain::reportWindowRequested);
        QSignalSpy help(w.get(), &frmMain::helpRequested);
        // The empty answer is a user who cancels the file dialog. It is expected in this row
        // alone, since the others open none.
        if (outcome == "open file dialog")
            user.expectOpenFile("Specify file to be purged.", QString(), QString());
        // These handlers are set in each row, and Escape closes the dialog; a dialog that opens
        // for its row is counted further down.
        for (const char *dialog : {"frmSpecifyDirectory", "frmSpecifyFiles", "frmTypeOfPurge"}) {
            user.onModal(dialog, [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
        }

        auto *button = w->fraMenu->findChild<CommandButton *>(command);
        QVERIFY(button);
        // For the two toggle commands the work is done when this returns; for the others it has
        // merely begun.
        PressThroughAccessibility(button);
        // A press is animated: the button stays down until the click, and the
        // command has run when it comes up again.
        QTRY_VERIFY(!button->isDown());
        if (outcome == "closed") {
            // Quit is finished here, as the remaining checks concern a window that stays open.
            QVERIFY(!w->isVisible());
            return;
        }
        if (outcome == "open file dialog") {
            QVERIFY(user.verify());
        } else if (outcome.startsWith("frm")) {
            QCOMPARE(user.modalCount(outcome), 1);
        } else if (outcome == "subfolders toggled") {
            QCOMPARE(w->blnSubdirectories, !subfolders);
            // The mark on the button has to follow the flag, also after the accessible toggle has
            // flipped the mark first.
            QCOMPARE(w->cmdSubdirectories->isChecked(), w->blnSubdirectories);
        } else if (outcome == "confirm toggled") {
            QCOMPARE(w->blnConfirmFiles, !confirm);
            QCOMPARE(w->cmdConfirmFiles->isChecked(), w->blnConfirmFiles);
        } else if (outcome == "setup panel") {
            QVERIFY(w->fraSetup->isVisible());
        } else {
            // The sum rules out a second request beside the expected one; the lookup below then
            // shows that the one sent is the right one.
            QCOMPARE(list.size() + purge.size() + fill.size() + reportWindow.size() + help.size(), 1);
            const QHash<QString, QSignalSpy *> spies{{"listFilesRequested", &list},
                                                     {"purgeFilesRequested", &purge},
                                                     {"fillDiskRequested", &fill},
                                                     {"reportWindowRequested", &reportWindow},
                                                     {"helpRequested", &help}};
            QCOMPARE(spies[outcome]->size(), 1);
            // The Help command asks for section 0.
            if (outcome == "helpRequested")
                QCOMPARE(help[0][0].toInt(), 0);
        }
        // The press is the command itself, never its help.
        if (outcome != "helpRequested")
            QCOMPARE(help.size(), 0);
    }

    // The rows, a command with the help section belonging to it, come from a helper.
    void keyboardRunsTheFocusedCommandAndF1ItsHelp_data() { AddCommandHelpSectionRows(); }
    void keyboardRunsTheFocusedCommandAndF1ItsHelp()
    {
        QFETCH(QString, command);
        QFETCH(int, section);
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        auto *button = w->fraMenu->findChild<CommandButton *>(command);
        QVERIFY(button);
        QSignalSpy help(w.get(), &frmMain::helpRequested);
        QVERIFY(TabTo(w.get(), button));
        // F1 travels as released(Qt::RightButton), the same signal that runs the command, so this
        // part has to come before the connections are cut below.
        Press(w.get(), Qt::Key_F1);
        QCOMPARE(help.size(), 1);
        QCOMPARE(help[0][0].toInt(), section);
        QVERIFY(w->isVisible());                        // F1 on Quit does not quit

        // Space and Enter act as the left button. The commands are cut off
        // here: what each does is the other tests' part.
        disconnect(button, &CommandButton::released, nullptr, nullptr);
        // Created after the disconnect, which removes all receivers of the signal and would have
        // silenced this spy as well.
        QSignalSpy released(button, &CommandButton::released);
        Press(w.get(), Qt::Key_Space);
        Press(w.get(), Qt::Key_Return);
        Press(w.get(), Qt::Key_Enter);
        // One signal for each key. Space acts when it is released, Return and Enter when pressed.
        // A toggle command sends no extra one through toggled, because its click leaves the
        // checked state alone.
        QCOMPARE(released.size(), 3);
        for (const QList<QVariant> &call : released)
            QCOMPARE(call[0].value<Qt::MouseButton>(), Qt::LeftButton);
    }

    void eachCommandHasItsOwnMnemonic()
    {
        ConfigHome config;
        ScriptedUser user;
        auto w = StartMainWindow();
        QSet<QChar> letters;
        for (CommandButton *button : Commands(*w)) {
            const QString caption = button->text();
            // The letter after the ampersand is the mnemonic, so the ampersand must be there and
            // must not be the last character.
            const int amp = caption.indexOf('&');
            QVERIFY2(amp >= 0 && amp + 1 < caption.size(), qPrintable(caption));
            // Case is levelled because Alt with a letter does not tell capitals apart: "&C" and
            // "&c" would claim the same key.
            const QChar letter = caption[amp + 1].toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(caption));
            letters.insert(letter);
            // What a sighted user reads, and a screen reader says, is the caption.
            QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                     QString(caption).remove('&'));
        }
        QCOMPARE(letters.size(), Commands(*w).size());

        // Alt and the letter run the command.
        w->activateWindow();
        // Mnemonics are shortcuts, and Qt delivers those in the active window, so the key press
        // has to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        const bool confirm = w->blnConfirmFiles;
        QTest::keyClick(w.get(), Qt::Key_C, Qt::AltModifier);
        // The mnemonic presses the button with an animated click, so the flag changes a moment
        // after the key; hence the repeated comparison instead of a plain one.
        QTRY_COMPARE(w->blnConfirmFiles, !confirm);
    }

    void theTwoFlagsAreToggles()
    {
        ConfigHome config;
        ScriptedUser user;
        QTemporaryDir tmp;
        const QString folder = MakeFolder(tmp.path(), "data", true);
        auto w = StartMainWindow();
        // The interfaces are kept for the whole test while state() and text() are asked anew each
        // time, so the checks below see the current values.
        QAccessibleInterface *subfolders = QAccessible::queryAccessibleInterface(w->cmdSubdirectories);
        QAccessibleInterface *confirm = QAccessible::queryAccessibleInterface(w->cmdConfirmFiles);
        QVERIFY(subfolders->state().checkable && confirm->state().checkable);
        // The state is the row beside the command, which the start-up
        // draws "No" for both.
        QVERIFY(!subfolders->state().checked);
        QVERIFY(!confirm->state().checked);
        // The description spells out what the current state means, and has to change along with
        // it.
        QCOMPARE(confirm->text(QAccessible::Description), QString("(Do not confirm purge operation for each file.)"));

        QVERIFY(ScriptedUser::click(w.get(), "cmdConfirmFiles"));
        QVERIFY(confirm->state().checked);
        QCOMPARE(confirm->text(QAccessible::Description), QString("(Confirm purge operation for each file.)"));
        // The toggle action runs the command, which sets the state.
        confirm->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // The toggle took the mark from on to off, toggled sent released(Qt::LeftButton), and the
        // command turned the flag from true to false. Its SetState then found the mark already
        // off, so the command ran once.
        QVERIFY(!w->blnConfirmFiles);
        QCOMPARE(w->lblConfirmFiles->text(), QString("No"));
        QVERIFY(!confirm->state().checked);

        w->strDirpath = folder;
        // Starting from off, the click has to give "Yes".
        w->blnSubdirectories = false;
        QVERIFY(ScriptedUser::click(w.get(), "cmdSubdirectories"));
        QCOMPARE(w->lblSubdirectories->text(), QString("Yes"));
        QVERIFY(subfolders->state().checked);
        // Loading a setup sets both rows at once.
        w->blnSubdirectories = true;
        w->blnConfirmFiles = true;
        w->RefreshFlagRows();
        QVERIFY(!subfolders->state().checked);
        QVERIFY(!confirm->state().checked);
    }

    void everyWindowNamesEveryControl_data()
    {
        QTest::addColumn<QString>("window");
        // Each name is both the row's title and the key looked up in the test's table of windows,
        // so a new window is entered in both places.
        for (const char *name : {"frmMain", "frmTypeOfPurge", "frmSpecifyDirectory", "frmSpecifyFiles",
                                 "frmPurgeConfirmation", "frmConfirmFiles", "frmAntiVirusQuery", "frmPurgeWarning",
                                 "frmReport", "frmHelp", "frmCredits", "frmSpecifyDrive", "frmFillDisk",
                                 "frmScrambler"})
            QTest::newRow(name) << name;
    }
    void everyWindowNamesEveryControl()
    {
        QFETCH(QString, window);
        ConfigHome config;
        ScriptedUser user;
        QTemporaryDir tmp;
        const QString folder = MakeFolder(tmp.path(), "data", true);
        auto w = StartMainWindow();
        w->strDirpath = folder;
        w->strFilespec = "a.txt";
        w->ShowTarget();
        w->cmdSetup->click();   // the setup panel's buttons are part of the tree too

        frmReport report(*w);
        frmHelp help(w.get(), "2.30");
        // Credits receives pointers to the help window and to this button. Both are declared
        // before it and therefore outlive it.
        QPushButton helpClose;
        frmCredits credits(&help, &helpClose, "2.30");
        frmSpecifyDrive drive(NoDrives());
        frmFillDisk fill;
        frmScrambler scrambler;
        // Each row builds the whole table and picks one window from it.
        const QHash<QString, QWidget *> windows{
            {"frmMain", w.get()},
            {"frmTypeOfPurge", w->TypeOfPurge()},
            {"frmSpecifyDirectory", w->SpecifyDirectory()},
            {"frmSpecifyFiles", w->SpecifyFiles()},
            {"frmPurgeConfirmation", &frmPurgeConfirmation::Instance()},
            {"frmConfirmFiles", &frmConfirmFiles::Instance()},
            {"frmAntiVirusQuery", &frmAntiVirusQuery::Instance()},
            {"frmPurgeWarning", &frmPurgeWarning::Instance()},
            {"frmReport", &report},
            {"frmHelp", &help},
            {"frmCredits", &credits},
            {"frmSpecifyDrive", &drive},
            {"frmFillDisk", &fill},
            {"frmScrambler", &scrambler},
        };
        // The singletons outlive the report windows of earlier tests.
        frmConfirmFiles::Instance().Report = nullptr;
        frmPurgeWarning::Instance().Report = nullptr;
        // A name missing from the table gives null, which the next line reports.
        QWidget *shown = windows.value(window);
        QVERIFY(shown);
        // The window is shown directly and not through its command, so the folder it displays is
        // handed over here.
        if (shown == w->SpecifyDirectory())
            w->SpecifyDirectory()->SetStartPlace(DriveOfPath(folder), folder);
        if (shown == w->SpecifyFiles())
            w->SpecifyFiles()->SetFolder(folder);
        if (shown == &report) {
            // The progress bar comes with the first file that takes long.
            report.ShowFileProgress(folder + "a.txt", 1, 2, QStringLiteral("overwrite 1 of 1, 50%"));
        }
        // Shown with show() and not exec(), so control comes straight back for the walk through
        // the tree.
        shown->show();
        // Collected first and judged after hide(), because QVERIFY2 leaves the function on failure
        // and would leave the window open.
        const QStringList faults = AccessibleFaults(shown);
        shown->hide();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

// Widgets need the QApplication this macro creates. The moc file is included below because the
// test class, with its Q_OBJECT, is declared in a source file.
QTEST_MAIN(AccessibilityTest)
#include "Accessibility_test.moc"
