#include "main/weblink.h"

#include "ui/Seams.h"

void OpenWebPage(const QString &address, const QString &title)
{
    if (!OpenWebAddress(address))
        MsgBox(QString::fromLatin1(kWebBrowserFailure), title, MsgIcon::Warning);
}
