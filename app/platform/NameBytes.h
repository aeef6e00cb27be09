// File names are bytes on Linux, and any bytes but '/' and NUL make a name:
// an old archive's "caf\xe9.txt" in Latin-1, a name holding CR LF, a name
// with '*' in it. A walk keeps each name as the file system's bytes, so that
// the file it purges is the file it read; this module gives those bytes the
// two text forms the program needs.
//
// - NameText: a text that stands for exactly one name and turns back into
//   the same bytes (each byte that is not part of valid UTF-8 becomes a code
//   unit of its own, U+DC80..U+DCFF). Matching works on this form, so two
//   names never look alike to a file specification.
// - ShownName / ShownText: the form a person reads, in which no name can hide
//   or pass for something else: undecodable bytes appear as \xE9, control
//   characters as \r, \n, \t or \x1B, characters that break or reorder a
//   line (U+2028, U+2029, bidirectional controls) and characters that are not
//   seen at all (zero-width space, byte-order mark and the other format
//   characters) as \u200B and the like (\U000E0041 past U+FFFF), and a
//   backslash as \\, so that no name shows like another: "a\u200Bb.txt"
//   cannot pass for "ab.txt".
#pragma once

#include <QByteArray>
#include <QString>

QString NameText(const QByteArray &bytes);
QByteArray NameBytes(const QString &text);

QString ShownName(const QByteArray &bytes);
// For a text that may hold such characters (a path from the setup, or a
// NameText).
QString ShownText(const QString &text);
