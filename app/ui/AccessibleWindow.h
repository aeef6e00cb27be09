// A window that is a plain widget (the main window, the report, the help
// window) is announced by Qt as a "filler", a part of something else, and a
// screen reader then gives no window and no title when it opens. Declared
// here, it is announced as a window named by its title, as dialogs are.
#pragma once

class QWidget;

void AnnounceAsWindow(QWidget *window);
