// Every conversation with the user passes through these few functions, so
// that window tests can play the user's part headless: a test installs a
// handler (see testing/ScriptedUser.h) and the program's code never knows.
// Without a handler each function uses the real Qt dialog.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class MsgAnswer { OK, Cancel, Yes, No };

// Shows a message box and returns the button the user chose. defaultButton
// must be one of the buttons shown; it is what Enter presses. Closing the box
// with Escape or its close button gives Cancel (No for Yes/No, OK for OK).
MsgAnswer MsgBox(const QString &text, const QString &title, MsgIcon icon,
                 MsgButtons buttons = MsgButtons::OK,
                 MsgAnswer defaultButton = MsgAnswer::OK);

// Shows a dialog modally and returns when it has been hidden again.
void ShowModal(QDialog *window);

// The standard file dialogs. Return the chosen path, or an empty text when
// the user cancels. filter uses Qt's form: "Operation files (*.qns)".
QString OpenFileDialog(QWidget *parent, const QString &title, const QString &filter,
                       const QString &startPath = QString());
QString SaveFileDialog(QWidget *parent, const QString &title, const QString &filter,
                       const QString &startPath = QString());

// The extension the save dialog supplies when the user types a name without
// one: that of the filter's first "*.ext" pattern ("Operation files (*.qns)"
// gives "qns"); empty when the filter names none.
QString DefaultSuffixOfFilter(const QString &filter);

void Beep();

// Opens a web address with the desktop's handler (xdg-open). Returns at
// once; failed runs later, on this thread, when the opener could not be
// started or ended with a failure status. Starting the opener is not
// success: it fails when no browser is installed.
void OpenWebAddress(const QString &address, std::function<void()> failed);

// Twips (1/1440 inch) to pixels at the screen's logical DPI.
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
