#include "util/NameMatching.h"

namespace {

// The text before the last dot and the text after it; the dot belongs to
// neither. Without a dot the whole text is the base.
struct Halves {
    QString base;
    QString extension;
};

Halves SplitAtLastDot(const QString &text, qsizetype dot)
{
    return {text.left(dot), text.mid(dot + 1)};
}

} // namespace

void RemoveChars(QString &text, const QString &chars)
{
    for (QChar c : chars)
        text.remove(c, Qt::CaseSensitive);
}

bool MatchesPattern(const QString &text, const QString &pattern, bool caseSensitive)
{
    const QString t = caseSensitive ? text : text.toLower();
    const QString p = caseSensitive ? pattern : pattern.toLower();

    if (p == t)
        return true;
    if (t.isEmpty()) {
        // An empty half matches only a pattern half made of stars.
        QString rest = p;
        RemoveChars(rest, QStringLiteral("*"));
        return rest.isEmpty();
    }
    if (p.isEmpty())
        return false;

    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        if (j >= p.size())
            return i >= t.size();
        const QChar k = p.at(j);
        if (k == u'?') {
            if (i >= t.size())
                return false;
            ++i;
            ++j;
        } else if (k == u'*') {
            QString rest = p.mid(j);
            RemoveChars(rest, QStringLiteral("*?"));
            if (rest.isEmpty())
                return true;
            // Stop at the first occurrence of the next literal and never
            // come back to try a longer run.
            const QChar x = rest.at(0);
            while (i < t.size() && t.at(i) != x)
                ++i;
            if (i >= t.size())
                return false;
            ++j;
        } else {
            if (i >= t.size() || t.at(i) != k)
                return false;
            ++i;
            ++j;
        }
    }
}

bool LeftForItsDot(const QString &name, const QString &filespec, bool caseSensitive)
{
    return !filespec.contains(u'.') && name.contains(u'.') && MatchesPattern(name, filespec, caseSensitive);
}

bool MatchesFilespec(const QString &name, const QString &filespec, bool caseSensitive,
                     const PathStyle &style)
{
    if (name.contains(style.separator))
        return false;
    // Where names cannot hold them, these mark a pattern or a path; on POSIX
    // they are name characters like any other.
    if (style.driveLetters && (name.contains(u'?') || name.contains(u'*') || name.contains(u':')))
        return false;

    const qsizetype n = name.lastIndexOf(u'.');
    const qsizetype s = filespec.lastIndexOf(u'.');

    Halves nameHalves{name, QString()};
    Halves specHalves{filespec, QString()};
    if (s < 0) {
        if (n >= 0)
            return false;
    } else if (n < 0) {
        QString specExtension = filespec.mid(s + 1);
        RemoveChars(specExtension, QStringLiteral("*"));
        if (!specExtension.isEmpty())
            return false;
        specHalves.base = filespec.left(s);
    } else {
        nameHalves = SplitAtLastDot(name, n);
        specHalves = SplitAtLastDot(filespec, s);
    }

    return MatchesPattern(nameHalves.base, specHalves.base, caseSensitive)
        && MatchesPattern(nameHalves.extension, specHalves.extension, caseSensitive);
}
