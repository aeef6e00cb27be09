// Takes paths and file names apart and prepares them for display, as text
// only (the file system is never asked). Every helper takes the path style it
// should read: the native POSIX style by default, the drive-letter style where
// a path in that form has to be understood (and in the tests that pin its
// rules). In the drive-letter style names are shown and compared in lower
// case with the drive letter upper-cased; in the POSIX style a name keeps its
// case, because names that differ only by case are different files.
#pragma once

#include <QString>

struct PathStyle {
    QChar separator;        // between folder names
    qsizetype rootLength;   // characters of an absolute path's root: 1 for "/", 3 for "C:\"
    bool driveLetters;      // "C:" roots, whose letter is shown upper-cased
    bool caseSensitive;     // false: folder and file names are lower-cased
};

inline constexpr PathStyle PosixPathStyle{u'/', 1, false, true};
inline constexpr PathStyle WindowsPathStyle{u'\\', 3, true, false};
inline constexpr PathStyle NativePathStyle = PosixPathStyle;

// The text after the last dot of the file name, lower-cased in every style
// (extensions are compared with the built-in extension lists, which are lower
// case); empty when the file name has no dot.
QString FileExtension(const QString &nameOrPath, const PathStyle &style = NativePathStyle);

// The text after the last separator; empty when there is none.
QString FileNameOfPath(const QString &path, const PathStyle &style = NativePathStyle);

// The text up to and including the last separator, through FormatPathCase;
// empty when there is no separator.
QString FolderOfPath(const QString &path, const PathStyle &style = NativePathStyle);

// Drive-letter style, when the second character is a colon: the drive letter
// upper-cased and the rest lower-cased ("c:\Data\Old" gives "C:\data\old").
// Any other path, and every POSIX path, comes back unchanged.
QString FormatPathCase(const QString &path, const PathStyle &style = NativePathStyle);

// The path with its middle replaced by "...", for a label that holds about
// maxLength characters: the two halves that remain end and begin at folder
// boundaries where they can, so the result is usually shorter than maxLength.
// A path that already fits comes back unchanged.
QString ShortenPath(const QString &path, int maxLength, const PathStyle &style = NativePathStyle);
