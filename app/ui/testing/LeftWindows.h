// Windows a test leaves behind. Each window test closes what it opened, so
// that the next one starts from an empty screen and a dialog left open by a
// fault shows as a failure rather than as an answer the next test gets.
#pragma once

class QWidget;

// Fails the current test, naming the window, while a top-level window is
// still shown. For a test's cleanup().
void VerifyNoWindowLeftOpen();

// Hides every top-level window other than except: for tests that end with
// the report and its dialogs open and leave the main window to its owner.
void HideWindows(const QWidget *except = nullptr);
