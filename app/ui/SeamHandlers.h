// Replaceable handlers behind the seams of Seams.h. Tests install them
// (normally through ScriptedUser in testing/) so that no real dialog ever
// blocks; the program itself never calls these. Each setter returns the
// handler it replaced, so a scope can restore what it found; an empty
// handler brings back the real Qt dialog.
#pragma once

#include "ui/Seams.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

struct MsgBoxCall {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    MsgAnswer defaultButton = MsgAnswer::OK;
};

enum class FileDialogKind { Open, Save };

struct FileDialogCall {
    FileDialogKind kind = FileDialogKind::Open;
    QWidget *parent = nullptr;
    QString title;
    QString filter;
    QString startPath;
};

using MsgBoxHandler = std::function<MsgAnswer(const MsgBoxCall &)>;
using ShowModalHandler = std::function<void(QDialog *)>;
using FileDialogHandler = std::function<QString(const FileDialogCall &)>;
using BeepHandler = std::function<void()>;
using WebAddressHandler = std::function<bool(const QString &)>;

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler);
ShowModalHandler SetShowModalHandler(ShowModalHandler handler);
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
BeepHandler SetBeepHandler(BeepHandler handler);
WebAddressHandler SetWebAddressHandler(WebAddressHandler handler);

// The answer a message box gives when it is closed without choosing a
// button (Escape or the frame's close button).
MsgAnswer EscapeAnswer(MsgButtons buttons);

// Readable names, for failure messages and test output.
QString MsgIconName(MsgIcon icon);
QString MsgButtonsName(MsgButtons buttons);
QString MsgAnswerName(MsgAnswer answer);
