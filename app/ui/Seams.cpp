// The real Qt dialogs behind the seams, each of which defers to a handler
// when a test has installed one.
#include "ui/Seams.h"
#include "ui/SeamHandlers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>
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
    return QFileDialog::getOpenFileName(parent, title, startPath, filter);
}

QString SaveFileDialog(QWidget *parent, const QString &title, const QString &filter,
                       const QString &startPath)
{
    if (fileDialogHandler)
        return fileDialogHandler(FileDialogCall{FileDialogKind::Save, parent, title, filter, startPath});
    // The program asks itself before it overwrites (it has its own wording
    // for that question), so Qt must not ask a second time. The static
    // getSaveFileName cannot supply a missing extension, hence the instance.
    QFileDialog dialog(parent, title, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(DefaultSuffixOfFilter(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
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

bool OpenWebAddress(const QString &address)
{
    if (webAddressHandler)
        return webAddressHandler(address);
    return QDesktopServices::openUrl(QUrl(address));
}

int TwipsToPixelsX(int twips)
{
    return qRound(twips * LogicalDpi(Qt::Horizontal) / 1440.0);
}

int TwipsToPixelsY(int twips)
{
    return qRound(twips * LogicalDpi(Qt::Vertical) / 1440.0);
}
