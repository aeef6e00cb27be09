/*
 * Builds the main window's title and row texts from plain values, with no access to the window.
 * ExplainFilespec's result is passed on to FilesExplanationOffsetTwips, which places the text by
 * its blnAllFiles flag.
 */
#include "MainTexts.h"

QString VersionText(int major, int minor)
{
    return QString::number(major) + QLatin1Char('.') + QString::number(minor) + QLatin1Char('0');
}

QString MainTitle(const QString &productName, const QString &version)
{
    return productName + QLatin1Char(' ') + version + QLatin1Char('d');
}

FilesExplanation ExplainFilespec(const QString &filespec)
{
    const bool wildcard = filespec.contains(QLatin1Char('*')) || filespec.contains(QLatin1Char('?'));
    // The limit counts the whole specification, wildcards included: 20 characters are still
    // explained, 21 are not.
    if (filespec.isEmpty() || !wildcard || filespec.size() > 20)
        return {};
    // This must come before the extension case, which would otherwise take "*.*" for the extension
    // "*".
    if (filespec == QLatin1String("*.*"))
        return {QStringLiteral("(All files.)"), true};
    const QChar quote(u'"');
    if (filespec.startsWith(QLatin1String("*.")))
        return {QStringLiteral("(All files with extension ") + quote + filespec.mid(2) + quote
                    + QStringLiteral(".)"),
                false};
    return {QStringLiteral("(All files of the form ") + quote + filespec + quote + QStringLiteral(".)"),
            false};
}

int FilesExplanationOffsetTwips(const FilesExplanation &explanation, int filespecLength,
                                int charWidthTwips)
{
    // At 123 twips a character, "*.*" gives 123 * (3 + 2) = 615, while "*.doc" gives 123 * 5 + 300
    // = 915.
    if (explanation.blnAllFiles)
        return charWidthTwips * (filespecLength + 2);
    return charWidthTwips * filespecLength + 300;
}

QString SeveralFilesRowText(const QStringList &names)
{
    return QStringLiteral("%1 files: ").arg(names.size()) + names.join(QStringLiteral(", "));
}
