// Opening the program's documentation, and any web address, with the
// desktop's default handler, and telling the user when that failed. Until
// the project has a home page the documentation is the HTML copy of docs/
// that is installed with the program (or, running from the build, the
// build's own copy).
#pragma once

#include <QString>

// The address of the documentation's first page for a program run from
// programFolder: the installed copy (share/doc/quillon/html beside the
// program's bin folder) when it exists, else the build's (docs/html beside
// bin), else the installed place all the same, so that opening it fails
// and says so.
QString DocumentationAddress(const QString &programFolder);
QString DocumentationAddress();

// Asks the desktop to open address; when the opener fails (it cannot be
// started, or ends with a failure status) shows a warning titled title (the
// program's title). Returns at once: the failure is told when it is known.
void OpenWebPage(const QString &address, const QString &title);

inline constexpr auto kWebBrowserFailure =
    "Error launching web browser. Please make sure that your web browser is correctly installed and configured";
