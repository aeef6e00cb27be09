/*
 * Plays the user's part in a window test by taking over the seam handlers for as long as the
 * object lives. Expected message boxes and file dialogs wait in two queues and are answered
 * strictly in order, while modal dialogs are shown and handed to a script found by name or class.
 * Beeps and web addresses are just recorded. A call that fits no expectation is reported as a
 * failure and answered as if the user had cancelled or closed it, so the code under test runs on.
 * Expectations must be queued before the code that triggers them; verify reports those left over.
 */
#include "ui/testing/ScriptedUser.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHash>
#include <QTest>
#include <deque>

namespace {

// Without withDefault the default button is left out, so that a failure text does not show a
// difference that was never compared.
QString Describe(const MsgBoxCall &m, bool withDefault = true)
{
    QString text = QStringLiteral("text \"%1\", title \"%2\", icon %3, buttons %4")
                       .arg(m.text, m.title, MsgIconName(m.icon), MsgButtonsName(m.buttons));
    if (withDefault)
        text += QStringLiteral(", default %1").arg(MsgAnswerName(m.defaultButton));
    return text;
}

QString Describe(const FileDialogCall &f)
{
    return QStringLiteral("%1 file dialog, title \"%2\", filter \"%3\", start path \"%4\"")
        .arg(f.kind == FileDialogKind::Open ? QStringLiteral("open") : QStringLiteral("save"),
             f.title, f.filter, f.startPath);
}

QString DialogName(const QDialog *dialog)
{
    const QString cls = QString::fromLatin1(dialog->metaObject()->className());
    return dialog->objectName().isEmpty() ? cls : QStringLiteral("%1 (%2)").arg(dialog->objectName(), cls);
}

} // namespace

// The handlers installed by the constructor hold the bare address of this object, so they must be
// replaced before it is destroyed.
struct ScriptedUser::State {
    // Where failures are reported that belong to no single expectation, such as an unexpected box.
    std::source_location where;
    FailureSink sink;
    // Never reset: after one failure, each later verify returns false.
    bool failed = false;
    bool verified = false;

    std::deque<ExpectedMessage> messages;
    std::deque<ExpectedFileDialog> fileDialogs;
    // Kept in order of registration, which decides when several entries fit one dialog.
    QList<QPair<QString, ModalScript>> modalScripts;
    // Counted under the registered name that matched, which may be a base class of the dialog.
    QHash<QString, int> modalCounts;
    QList<MsgBoxCall> shown;
    int beeps = 0;
    QStringList webAddresses;
    bool webResult = true;

    MsgBoxHandler oldMsgBox;
    ShowModalHandler oldShowModal;
    FileDialogHandler oldFileDialog;
    BeepHandler oldBeep;
    WebAddressHandler oldWeb;

    // A sink takes the failure instead of QTest, so the running test is then not marked as failed.
    // Neither way leaves the calling function, which is why the callers go on to return some
    // answer.
    void fail(const QString &message, const std::source_location &at)
    {
        failed = true;
        if (sink) {
            sink(message, at);
            return;
        }
        const QByteArray text = message.toUtf8();
        QTest::qFail(text.constData(), at.file_name(), int(at.line()));
    }

    // The call is recorded before it is judged, so messagesShown also lists unexpected and
    // differing boxes.
    MsgAnswer message(const MsgBoxCall &call)
    {
        shown.append(call);
        if (messages.empty()) {
            fail(QStringLiteral("Unexpected message box: %1").arg(Describe(call)), where);
            return EscapeAnswer(call.buttons);
        }
        const ExpectedMessage expected = messages.front();
        // Used up even when it differs, so one wrong box does not shift the rest: with A and B
        // expected, X and B shown, only X fails, against A.
        messages.pop_front();
        const MsgBoxCall &e = expected.call;
        const bool same = call.text == e.text && call.title == e.title && call.icon == e.icon
            && call.buttons == e.buttons && (!expected.checkDefault || call.defaultButton == e.defaultButton);
        if (!same) {
            fail(QStringLiteral("Message box differs from the one expected here.\n   Actual: %1\n Expected: %2")
                     .arg(Describe(call), Describe(e, expected.checkDefault)),
                 expected.where);
            return EscapeAnswer(call.buttons);
        }
        return expected.answer;
    }

    QString fileDialog(const FileDialogCall &call)
    {
        if (fileDialogs.empty()) {
            fail(QStringLiteral("Unexpected %1").arg(Describe(call)), where);
            return QString();
        }
        const ExpectedFileDialog expected = fileDialogs.front();
        fileDialogs.pop_front();
        const FileDialogCall &e = expected.call;
        // An empty expected title or filter accepts whatever comes; the kind is always compared,
        // the start path only on request.
        const bool same = call.kind == e.kind && (e.title.isEmpty() || call.title == e.title)
            && (e.filter.isEmpty() || call.filter == e.filter)
            && (!expected.checkStartPath || call.startPath == e.startPath);
        if (!same) {
            fail(QStringLiteral("File dialog differs from the one expected here.\n   Actual: %1\n Expected: %2")
                     .arg(Describe(call), Describe(e)),
                 expected.where);
            return QString();
        }
        return expected.answer;
    }

    // An object name found anywhere in the list wins over a class. The second pass also accepts
    // base classes, so a script for "QDialog" takes every dialog that no object name or earlier
    // class entry claims. key is written only on a match.
    const ModalScript *scriptFor(const QDialog *dialog, QString *key) const
    {
        for (const auto &entry : modalScripts) {
            if (!dialog->objectName().isEmpty() && dialog->objectName() == entry.first) {
                *key = entry.first;
                return &entry.second;
            }
        }
        for (const auto &entry : modalScripts) {
            if (dialog->inherits(entry.first.toLatin1().constData())) {
                *key = entry.first;
                return &entry.second;
            }
        }
        return nullptr;
    }

    void showModal(QDialog *dialog)
    {
        QString key;
        const ModalScript *script = scriptFor(dialog, &key);
        if (!script) {
            fail(QStringLiteral("Unexpected modal dialog %1").arg(DialogName(dialog)), where);
            return;
        }
        // Counted before the script runs, so a script that asks for the count during the first
        // showing gets 1.
        ++modalCounts[key];
        // Shown for real (offscreen), so that its show-time code runs and its
        // buttons can be clicked, but without a blocking event loop.
        dialog->setModal(true);
        dialog->show();
        // Registering from within the script can move the list's entries or replace this very one;
        // the copy stays valid while it runs.
        const ModalScript run = *script;   // the script may register others
        run(dialog);
        if (dialog->isVisible()) {
            fail(QStringLiteral("Modal dialog %1 is still shown after its script ran").arg(DialogName(dialog)),
                 where);
            // Hidden even after the failure, because callers of ShowModal expect the dialog to be
            // gone when it returns.
            dialog->hide();
        }
    }
};

// Changes the queued entry itself, so it has to be chained on before the box is shown.
ScriptedUser::ExpectedMessage &ScriptedUser::ExpectedMessage::withDefault(MsgAnswer button)
{
    call.defaultButton = button;
    checkDefault = true;
    return *this;
}

ScriptedUser::ExpectedFileDialog &ScriptedUser::ExpectedFileDialog::withStartPath(const QString &path)
{
    call.startPath = path;
    checkStartPath = true;
    return *this;
}

ScriptedUser::ScriptedUser(std::source_location where)
    : d(std::make_unique<State>())
{
    d->where = where;
    State *s = d.get();
    // Each handler found here is kept for the destructor. Objects that overlap must therefore end
    // in reverse order of creation, or an old handler would come back pointing at a State already
    // gone.
    d->oldMsgBox = SetMsgBoxHandler([s](const MsgBoxCall &c) { return s->message(c); });
    d->oldShowModal = SetShowModalHandler([s](QDialog *dialog) { s->showModal(dialog); });
    d->oldFileDialog = SetFileDialogHandler([s](const FileDialogCall &c) { return s->fileDialog(c); });
    d->oldBeep = SetBeepHandler([s] { ++s->beeps; });
    d->oldWeb = SetWebAddressHandler([s](const QString &address) {
        s->webAddresses.append(address);
        return s->webResult;
    });
}

ScriptedUser::~ScriptedUser()
{
    // Skipped when the test has verified since its last expectation, so a test that forgets to
    // call verify still fails on what did not come.
    if (!d->verified)
        verify();
    SetMsgBoxHandler(std::move(d->oldMsgBox));
    SetShowModalHandler(std::move(d->oldShowModal));
    SetFileDialogHandler(std::move(d->oldFileDialog));
    SetBeepHandler(std::move(d->oldBeep));
    SetWebAddressHandler(std::move(d->oldWeb));
}

ScriptedUser::ExpectedMessage &ScriptedUser::expectMessage(const QString &text, const QString &title,
                                                           MsgIcon icon, MsgButtons buttons, MsgAnswer answer,
                                                           std::source_location where)
{
    ExpectedMessage m;
    // The OK here only fills the field; it is not compared unless withDefault sets checkDefault.
    m.call = MsgBoxCall{text, title, icon, buttons, MsgAnswer::OK};
    m.answer = answer;
    m.where = where;
    // A new expectation makes an earlier verify outdated, so the destructor checks again.
    d->verified = false;
    d->messages.push_back(m);
    // Adding or removing at a deque's ends leaves references to its other elements valid, so this
    // one holds until its own entry is taken or cleared.
    return d->messages.back();
}

// Registering a name again replaces its script but keeps its place in the order and its count.
void ScriptedUser::onModal(const QString &name, ModalScript script)
{
    for (auto &entry : d->modalScripts) {
        if (entry.first == name) {
            entry.second = std::move(script);
            return;
        }
    }
    d->modalScripts.append({name, std::move(script)});
}

// Gives 0 for a name that no dialog has matched.
int ScriptedUser::modalCount(const QString &name) const
{
    return d->modalCounts.value(name);
}

ScriptedUser::ExpectedFileDialog &ScriptedUser::expectOpenFile(const QString &title, const QString &filter,
                                                               const QString &answer, std::source_location where)
{
    ExpectedFileDialog f;
    f.call = FileDialogCall{FileDialogKind::Open, nullptr, title, filter, QString()};
    f.answer = answer;
    f.where = where;
    d->verified = false;
    d->fileDialogs.push_back(f);
    return d->fileDialogs.back();
}

ScriptedUser::ExpectedFileDialog &ScriptedUser::expectSaveFile(const QString &title, const QString &filter,
                                                               const QString &answer, std::source_location where)
{
    // Queued as an open dialog and then switched in place; passing where on keeps a failure
    // pointing at the test's line rather than this one.
    ExpectedFileDialog &f = expectOpenFile(title, filter, answer, where);
    f.call.kind = FileDialogKind::Save;
    return f;
}

int ScriptedUser::beeps() const
{
    return d->beeps;
}

QStringList ScriptedUser::openedWebAddresses() const
{
    return d->webAddresses;
}

void ScriptedUser::setWebAddressResult(bool opened)
{
    d->webResult = opened;
}

QList<MsgBoxCall> ScriptedUser::messagesShown() const
{
    return d->shown;
}

// Reports each leftover at the line that queued it, then empties the queues, so a second call does
// not report it again. The result is also false when something failed earlier, even with both
// queues empty.
bool ScriptedUser::verify()
{
    d->verified = true;
    bool ok = !d->failed;
    for (const ExpectedMessage &m : d->messages) {
        d->fail(QStringLiteral("Expected message box did not come: %1").arg(Describe(m.call, m.checkDefault)), m.where);
        ok = false;
    }
    d->messages.clear();
    for (const ExpectedFileDialog &f : d->fileDialogs) {
        d->fail(QStringLiteral("Expected %1 did not come").arg(Describe(f.call)), f.where);
        ok = false;
    }
    d->fileDialogs.clear();
    return ok;
}

void ScriptedUser::setFailureSink(FailureSink sink)
{
    d->sink = std::move(sink);
}

// Looks through all descendants of root. isVisible is also false when a parent is hidden, so a
// button on a window not yet shown is refused. Problems go straight to QTest, past any sink, and
// the false result lets the caller stop.
bool ScriptedUser::click(QWidget *root, const QString &buttonName, Qt::MouseButton button)
{
    auto *target = root ? root->findChild<QAbstractButton *>(buttonName) : nullptr;
    QString problem;
    if (!target)
        problem = QStringLiteral("no button named %1").arg(buttonName);
    else if (!target->isVisible() || !target->isEnabled())
        problem = QStringLiteral("button %1 is hidden or disabled").arg(buttonName);
    if (!problem.isEmpty()) {
        const QByteArray text = QStringLiteral("Cannot click: %1").arg(problem).toUtf8();
        QTest::qFail(text.constData(), __FILE__, __LINE__);
        return false;
    }
    QTest::mouseClick(target, button);
    return true;
}
