/*
 * Finds the documentation page as a file URL and opens addresses on the desktop, with a warning
 * box on failure.
 */
#include "main/weblink.h"

#include "ui/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString DocumentationAddress(const QString &programFolder)
{
    const QDir bin(programFolder);
    const QString installed = QDir::cleanPath(bin.filePath(QStringLiteral(QUILLON_DOCS_FROM_BINDIR "/index.html")));
    const QString built = QDir::cleanPath(bin.filePath(QStringLiteral("../docs/html/index.html")));
    // The build's copy is taken only when it exists and the installed one does not.
    const QString page = !QFileInfo(installed).isFile() && QFileInfo(built).isFile() ? built : installed;
    return QUrl::fromLocalFile(page).toString();
}

QString DocumentationAddress()
{
    return DocumentationAddress(QCoreApplication::applicationDirPath());
}

void OpenWebPage(const QString &address, const QString &title)
{
    // The title is captured by value because the callback may run after this function has
    // returned.
    OpenWebAddress(address, [title] {
        MsgBox(QString::fromLatin1(kWebBrowserFailure), title, MsgIcon::Warning);
    });
}
