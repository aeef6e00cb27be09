// Build-time tool: renders the documentation's Markdown pages as HTML for
// the installed package (the link under the main window's "Quit" opens
// them), with Qt's own Markdown reader, so the build needs nothing beyond
// Qt. Usage: quillon-docs-html OUT_DIR README.md PAGE.md...
// README.md becomes index.html, followed by a list of the pages; each PAGE.md
// becomes PAGE.html. Links to .md pages are turned into links to their .html.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextDocument>

#include <cstdio>

namespace {

QString ReadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString TitleOf(const QString &markdown, const QString &fallback)
{
    static const QRegularExpression heading(QStringLiteral("^#\\s+(.+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = heading.match(markdown);
    return match.hasMatch() ? match.captured(1).trimmed() : fallback;
}

QString PageHtml(const QString &markdown, const QString &title)
{
    QTextDocument document;
    document.setMarkdown(markdown);
    document.setMetaInformation(QTextDocument::DocumentTitle, title);
    QString body = document.toHtml();
    // Links between the pages, and from the README into docs/.
    static const QRegularExpression mdLink(QStringLiteral("href=\"(?:docs/)?([^\"/:]+)\\.md(#[^\"]*)?\""));
    body.replace(mdLink, QStringLiteral("href=\"\\1.html\\2\""));
    body.replace(QStringLiteral("src=\"docs/"), QStringLiteral("src=\""));
    // Lines no wider than reading needs, and tables with their rules.
    body.replace(QStringLiteral("</head>"),
                 QStringLiteral("<style>body { max-width: 50em; margin: 1em auto; padding: 0 1em; }"
                                " table { border-collapse: collapse; } td, th { border: 1px solid #999;"
                                " padding: 0.2em 0.5em; }</style>\n</head>"));
    return body;
}

bool WriteText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

}  // namespace

int main(int argc, char **argv)
{
    // No window is opened; the document only needs fonts to lay out.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: quillon-docs-html OUT_DIR README.md PAGE.md...\n", stderr);
        return 2;
    }
    const QString outDir = arguments.at(1);

    QString list = QStringLiteral("\n\n## Documentation pages\n\n");
    for (const QString &page : arguments.mid(3)) {
        const QString markdown = ReadText(page);
        const QString name = QFileInfo(page).completeBaseName();
        if (markdown.isEmpty()) {
            std::fprintf(stderr, "quillon-docs-html: cannot read %s\n", qPrintable(page));
            return 1;
        }
        const QString title = TitleOf(markdown, name);
        if (!WriteText(outDir + QLatin1Char('/') + name + QStringLiteral(".html"), PageHtml(markdown, title))) {
            std::fprintf(stderr, "quillon-docs-html: cannot write %s.html\n", qPrintable(name));
            return 1;
        }
        list += QStringLiteral("- [") + title + QStringLiteral("](") + name + QStringLiteral(".md)\n");
    }
    const QString readme = ReadText(arguments.at(2));
    if (readme.isEmpty()
        || !WriteText(outDir + QStringLiteral("/index.html"), PageHtml(readme + list, TitleOf(readme, "Quillon")))) {
        std::fputs("quillon-docs-html: cannot make index.html\n", stderr);
        return 1;
    }
    return 0;
}
