#include "util/PathText.h"

namespace {

QString NameCase(const QString &text, const PathStyle &style)
{
    return style.caseSensitive ? text : text.toLower();
}

// Half of the label width, a half going to the even neighbour (70 gives 35,
// 45 gives 22, 47 gives 24), as the folder label has always been cut.
qsizetype HalfLength(int maxLength)
{
    if (maxLength <= 0)
        return 0;
    const qsizetype half = maxLength / 2;
    if (maxLength % 2 == 0 || half % 2 == 0)
        return half;
    return half + 1;
}

} // namespace

QString FileExtension(const QString &nameOrPath, const PathStyle &style)
{
    // Only the file name is searched: a dot in a folder name is no extension
    // ("/home/u/v1.2/readme" has none).
    const qsizetype nameStart = nameOrPath.lastIndexOf(style.separator) + 1;
    const qsizetype dot = nameOrPath.lastIndexOf(u'.');
    if (dot < nameStart)
        return QString();
    return nameOrPath.mid(dot + 1).toLower();
}

QString FileNameOfPath(const QString &path, const PathStyle &style)
{
    const qsizetype separator = path.lastIndexOf(style.separator);
    if (separator < 0)
        return QString();
    return NameCase(path.mid(separator + 1), style);
}

QString FolderOfPath(const QString &path, const PathStyle &style)
{
    const qsizetype separator = path.lastIndexOf(style.separator);
    if (separator < 0)
        return QString();
    return FormatPathCase(path.left(separator + 1), style);
}

QString FormatPathCase(const QString &path, const PathStyle &style)
{
    if (!style.driveLetters || path.size() < 2 || path.at(1) != u':')
        return path;
    return path.left(1).toUpper() + NameCase(path.mid(1), style);
}

QString ShortenPath(const QString &path, int maxLength, const PathStyle &style)
{
    if (path.size() <= maxLength)
        return path;

    const qsizetype half = HalfLength(maxLength);

    QString left = path.left(half);
    const qsizetype lastSeparator = left.lastIndexOf(style.separator);
    // The separator of the root alone is no folder boundary worth cutting at.
    if (lastSeparator + 1 > style.rootLength)
        left.truncate(lastSeparator + 1);

    QString right = path.right(half);
    const qsizetype firstSeparator = right.indexOf(style.separator);
    if (firstSeparator >= 0)
        right.remove(0, firstSeparator);

    return left + QStringLiteral("...") + right;
}
