// Plays the user's part in a headless window test. While a ScriptedUser
// lives, every seam of Seams.h goes to it instead of a real dialog:
//
//   ScriptedUser user;
//   user.expectMessage("Cannot save setup!", "Error", MsgIcon::Warning,
//                      MsgButtons::OK, MsgAnswer::OK);
//   user.expectMessage("Overwrite existing file a.qns?", "File exists",
//                      MsgIcon::None, MsgButtons::YesNoCancel, MsgAnswer::No)
//       .withDefault(MsgAnswer::Yes);
//   user.onModal("frmTypeOfPurge", [](QDialog *d) {
//       ScriptedUser::click(d, "cmdAccept");
//   });
//   user.expectSaveFile("Save setup", "Operation files (*.qns)", "/tmp/a.qns");
//   ... drive the window under test ...
//   user.verify();   // or let the destructor check
//
// Messages and file dialogs are expected in the order given, each exactly
// once. A modal dialog is played by the handler registered for its
// objectName (or class name), as often as it is shown: the dialog is shown
// without blocking, the handler runs, and the dialog must be hidden again
// when the handler returns. Anything that was not scripted, a mismatch, a
// dialog left open, or a scripted message or file dialog that never came is
// a test failure naming it. Beeps are counted and web addresses collected.
#pragma once

#include "ui/SeamHandlers.h"

#include <QList>
#include <qnamespace.h>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <source_location>

class QDialog;
class QWidget;

class ScriptedUser {
public:
    struct ExpectedMessage {
        MsgBoxCall call;
        bool checkDefault = false;
        MsgAnswer answer = MsgAnswer::OK;
        std::source_location where;

        // Also require this default button (the one Enter presses).
        ExpectedMessage &withDefault(MsgAnswer button);
    };

    struct ExpectedFileDialog {
        FileDialogCall call;
        bool checkStartPath = false;
        QString answer;
        std::source_location where;

        ExpectedFileDialog &withStartPath(const QString &path);
    };

    using ModalScript = std::function<void(QDialog *)>;
    // Receives every failure; the default reports it to Qt Test (QTest::qFail).
    using FailureSink = std::function<void(const QString &message, const std::source_location &where)>;

    explicit ScriptedUser(std::source_location where = std::source_location::current());
    ~ScriptedUser();
    ScriptedUser(const ScriptedUser &) = delete;
    ScriptedUser &operator=(const ScriptedUser &) = delete;

    ExpectedMessage &expectMessage(const QString &text, const QString &title, MsgIcon icon,
                                   MsgButtons buttons, MsgAnswer answer,
                                   std::source_location where = std::source_location::current());

    // name is a dialog's objectName or its class name (or a base class name).
    void onModal(const QString &name, ModalScript script);
    template <typename Dialog>
    void onModal(std::function<void(Dialog *)> script)
    {
        onModal(QString::fromLatin1(Dialog::staticMetaObject.className()),
                [script](QDialog *d) { script(static_cast<Dialog *>(d)); });
    }
    // How often a dialog of that name or class has been shown.
    int modalCount(const QString &name) const;

    // An empty answer is the user cancelling the dialog. An empty title or
    // filter is not checked.
    ExpectedFileDialog &expectOpenFile(const QString &title, const QString &filter, const QString &answer,
                                       std::source_location where = std::source_location::current());
    ExpectedFileDialog &expectSaveFile(const QString &title, const QString &filter, const QString &answer,
                                       std::source_location where = std::source_location::current());

    int beeps() const;
    QStringList openedWebAddresses() const;
    void setWebAddressResult(bool opened);

    // Every message box shown so far, scripted or not, in order.
    QList<MsgBoxCall> messagesShown() const;

    // Fails for every scripted message or file dialog that has not come yet
    // and forgets them; returns true when there were none and no failure was
    // reported before. The destructor calls it when the test has not.
    bool verify();

    void setFailureSink(FailureSink sink);

    // Script helpers: a left click (press and release) on the named button
    // inside root; a failure when there is no such enabled, visible button.
    static bool click(QWidget *root, const QString &buttonName, Qt::MouseButton button = Qt::LeftButton);

private:
    struct State;
    std::unique_ptr<State> d;
};
