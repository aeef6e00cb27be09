// The real Qt dialogs behind the seams, each of which defers to a handler
// when a test has installed one.
#include "ui/Seams.h"
#include "ui/SeamHandlers.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <memory>
#include <utility>

namespace {

MsgBoxHandler msgBoxHandler;
ShowModalHandler showModalHandler;
FileDialogHandler fileDialogHandler;
BeepHandler beepHandler;
WebAddressHandler webAddressHandler;

QMessageBox::Icon QtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton QtButton(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::OK: return QMessageBox::Ok;
    case MsgAnswer::Cancel: return QMessageBox::Cancel;
    case MsgAnswer::Yes: return QMessageBox::Yes;
    case MsgAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons QtButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK: return QMessageBox::Ok;
    case MsgButtons::OKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

bool Offers(MsgButtons buttons, MsgAnswer answer)
{
    return QtButtons(buttons).testFlag(QtButton(answer));
}

MsgAnswer FromQt(int button, MsgButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok: return MsgAnswer::OK;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    default: return EscapeAnswer(buttons);
    }
}

// Without a screen (a tool run without a display) the usual desktop DPI.
qreal LogicalDpi(Qt::Orientation orientation)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96.0;
    return orientation == Qt::Horizontal ? screen->logicalDotsPerInchX()
                                         : screen->logicalDotsPerInchY();
}

// A file dialog remembers where it was: Qt's writes its history and last
// folder to QtProject.conf in the user's configuration folder when it
// closes, and a desktop's own dialog adds the file to its recent documents.
// For a shredder that is a list of the places where purged files lived. So
// the program uses Qt's dialog, with an empty history, and points Qt's
// user settings (which the program itself never uses) at a place where no
// file can be created (/dev/null is no folder) before the dialog reads them.
std::unique_ptr<QFileDialog> FileDialogWithoutHistory(QWidget *parent, const QString &title,
                                                      const QString &startPath, const QString &filter)
{
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    auto dialog = std::make_unique<QFileDialog>(parent, title, startPath, filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setHistory({});
    return dialog;
}

// The folders visited are forgotten before the dialog goes, whatever it
// would still write.
QString ChosenFile(QFileDialog &dialog)
{
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    const QString file = chosen ? dialog.selectedFiles().constFirst() : QString();
    dialog.setHistory({});
    return file;
}

} // namespace

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler)
{
    return std::exchange(msgBoxHandler, std::move(handler));
}

ShowModalHandler SetShowModalHandler(ShowModalHandler handler)
{
    return std::exchange(showModalHandler, std::move(handler));
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    return std::exchange(fileDialogHandler, std::move(handler));
}

BeepHandler SetBeepHandler(BeepHandler handler)
{
    return std::exchange(beepHandler, std::move(handler));
}

WebAddressHandler SetWebAddressHandler(WebAddressHandler handler)
{
    return std::exchange(webAddressHandler, std::move(handler));
}

MsgAnswer EscapeAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK: return MsgAnswer::OK;
    case MsgButtons::YesNo: return MsgAnswer::No;
    case MsgButtons::OKCancel:
    case MsgButtons::YesNoCancel: return MsgAnswer::Cancel;
    }
    return MsgAnswer::Cancel;
}

QString MsgIconName(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QStringLiteral("None");
    case MsgIcon::Information: return QStringLiteral("Information");
    case MsgIcon::Warning: return QStringLiteral("Warning");
    case MsgIcon::Error: return QStringLiteral("Error");
    case MsgIcon::Question: return QStringLiteral("Question");
    }
    return QStringLiteral("?");
}

QString MsgButtonsName(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK: return QStringLiteral("OK");
    case MsgButtons::OKCancel: return QStringLiteral("OKCancel");
    case MsgButtons::YesNo: return QStringLiteral("YesNo");
    case MsgButtons::YesNoCancel: return QStringLiteral("YesNoCancel");
    }
    return QStringLiteral("?");
}

QString MsgAnswerName(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::OK: return QStringLiteral("OK");
    case MsgAnswer::Cancel: return QStringLiteral("Cancel");
    case MsgAnswer::Yes: return QStringLiteral("Yes");
    case MsgAnswer::No: return QStringLiteral("No");
    }
    return QStringLiteral("?");
}

MsgAnswer MsgBox(const QString &text, const QString &title, MsgIcon icon,
                 MsgButtons buttons, MsgAnswer defaultButton)
{
    if (msgBoxHandler)
        return msgBoxHandler(MsgBoxCall{text, title, icon, buttons, defaultButton});

    QMessageBox box(QtIcon(icon), title, text, QtButtons(buttons), QApplication::activeWindow());
    // Messages name files and folders, and a name is never markup.
    box.setTextFormat(Qt::PlainText);
    // A default that the box does not show would leave Enter pressing
    // whatever Qt picks; fall back to the first button instead.
    const MsgAnswer shownDefault = Offers(buttons, defaultButton)
        ? defaultButton
        : (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes
                                                                              : MsgAnswer::OK);
    box.setDefaultButton(QtButton(shownDefault));
    box.setEscapeButton(QtButton(EscapeAnswer(buttons)));
    return FromQt(box.exec(), buttons);
}

void ShowModal(QDialog *window)
{
    if (!window)
        return;
    if (showModalHandler) {
        showModalHandler(window);
        return;
    }
    window->exec();
}

QString OpenFileDialog(QWidget *parent, const QString &title, const QString &filter,
                       const QString &startPath)
{
    if (fileDialogHandler)
        return fileDialogHandler(FileDialogCall{FileDialogKind::Open, parent, title, filter, startPath});
    const auto dialog = FileDialogWithoutHistory(parent, title, startPath, filter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return ChosenFile(*dialog);
}

QString SaveFileDialog(QWidget *parent, const QString &title, const QString &filter,
                       const QString &startPath)
{
    if (fileDialogHandler)
        return fileDialogHandler(FileDialogCall{FileDialogKind::Save, parent, title, filter, startPath});
    // The program asks itself before it overwrites (it has its own wording
    // for that question), so Qt must not ask a second time. The static
    // getSaveFileName cannot supply a missing extension, hence the instance.
    const auto dialog = FileDialogWithoutHistory(parent, title, startPath, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setDefaultSuffix(DefaultSuffixOfFilter(filter));
    return ChosenFile(*dialog);
}

QString DefaultSuffixOfFilter(const QString &filter)
{
    static const QRegularExpression firstPattern(QStringLiteral(R"(\*\.([^\s;()*?]+))"));
    return firstPattern.match(filter).captured(1);
}

void Beep()
{
    if (beepHandler) {
        beepHandler();
        return;
    }
    QApplication::beep();
}

void OpenWebAddress(const QString &address, std::function<void()> failed)
{
    if (webAddressHandler) {
        if (!webAddressHandler(address) && failed)
            failed();
        return;
    }
    // Left running when the program quits, the opener is killed, but not
    // the browser it started.
    auto *opener = new QProcess(QCoreApplication::instance());
    QObject::connect(opener, &QProcess::finished, opener, [opener, failed](int code, QProcess::ExitStatus status) {
        opener->deleteLater();
        if ((status != QProcess::NormalExit || code != 0) && failed)
            failed();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        opener->deleteLater();
        if (failed)
            failed();
    });
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->start(QStringLiteral("xdg-open"), {address});
}

int TwipsToPixelsX(int twips)
{
    return qRound(twips * LogicalDpi(Qt::Horizontal) / 1440.0);
}

int TwipsToPixelsY(int twips)
{
    return qRound(twips * LogicalDpi(Qt::Vertical) / 1440.0);
}
