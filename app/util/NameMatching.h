// Decides which file names a file specification selects, and so which files
// a listing shows and a purge destroys. Pure text work on a plain file name
// (no folder part) and the user's pattern; the walks and the file counts call
// it once per file they meet.
//
// The rules are deliberately not those of a command shell: name and pattern
// are each cut at their last dot, and a star never backtracks (it stops at
// the first occurrence of the next literal pattern character). Saved setups
// and users' habits depend on exactly these answers, so keep them.
#pragma once

#include "util/PathText.h"

#include <QString>

// True when the plain file name matches the file specification ("*.*",
// "*.txt", "report.doc", "a*.d?c", ...). A name holding the style's separator
// never matches, and with drive letters neither does one holding '?', '*' or
// ':': a path or a pattern is never taken for a name. On POSIX those are
// ordinary name characters, matched by the wildcards like any other:
// "minutes: 2024.txt" and "star*.txt" are text files like any other, and a
// purge of "*.txt" must not pass them over. On POSIX pass caseSensitive =
// true, since names that differ only by case are two files.
bool MatchesFilespec(const QString &name, const QString &filespec, bool caseSensitive,
                     const PathStyle &style = NativePathStyle);

// Matches one half (base or extension) of a name against one half of a
// file specification: '?' takes exactly one character, '*' any run within the
// half without backtracking.
bool MatchesPattern(const QString &text, const QString &pattern, bool caseSensitive);

// True when the name is passed over only for its dot: the file specification
// has no dot, so no name with one matches, yet the name as a whole fits its
// pattern ("notes.txt" and "*", "a.txt" and "a*"). The terminal tells how many
// files a run left so, since "*" reads like "every file" to a shell user.
bool LeftForItsDot(const QString &name, const QString &filespec, bool caseSensitive);

// Removes from text every occurrence of each character of chars (exact,
// case-sensitive comparison).
void RemoveChars(QString &text, const QString &chars);
