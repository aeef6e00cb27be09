// Opening a web address with the desktop's default handler, and telling the
// user when that failed. The program's documentation lives at one address,
// kept here and nowhere else.
#pragma once

#include <QString>

inline constexpr auto kDocumentationAddress = "https://quillon.example.org/docs/";

// Asks the desktop to open address; on failure shows a warning titled title
// (the program's title). Returns nothing: the failure is told here.
void OpenWebPage(const QString &address, const QString &title);

inline constexpr auto kWebBrowserFailure =
    "Error launching web browser. Please make sure that your web browser is correctly installed and configured";
