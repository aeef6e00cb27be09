// The rules that turn what the user picked in the target dialogs into the
// setup's folder and file specification, as text and simple file-system
// questions: the cleaning of a typed extension, the refusal of a picked name
// that a file specification would read as a pattern, and the real folder
// behind a folder reached through a link.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

inline constexpr auto kExtensionPointMessage = "Extension must not contain \".\".";

// The text of the extension box, trimmed, without a leading "*." or, failing
// that, a leading "." (" *.TXT " gives "TXT", ".doc" gives "doc").
QString CleanExtension(const QString &text);

// A file specification reads '*' and '?' as wildcards, so a picked file whose
// name holds one would, as the setup's file specification, select its
// siblings as well ("a*.txt" also selects "abc.txt"). Such a name is
// refused rather than stored.
bool HoldsWildcard(const QString &name);
QString WildcardNameMessage(const QString &name);

// A plain name is not always a pattern that selects that name alone: "end."
// as a file specification also selects "end" (an empty extension matches a
// name without one). Returns, as NameText, a file of names (the regular
// files of the name's folder, as the walks read them) other than name that
// name selects as a file specification; empty when it selects only itself.
QString OtherFileSelectedBy(const QString &name, const QList<QByteArray> &names);
QString OtherFileMessage(const QString &name, const QString &other);

// 0 when folder can be opened as a folder, otherwise the errno that opening
// it gave.
int FolderOpenError(const QString &folder);

// The folder that path really is: absolute, every link resolved, ending with
// '/'. Empty with errno in *error when it cannot be resolved.
QString RealFolder(const QString &path, int *error);

// The folder a path typed or pasted into the folder dialog names: "~" is
// the home folder, a relative path is taken from base (the folder selected
// when it was typed), and a path holding "." or ".." is resolved as the
// kernel resolves it, never by striking names from the text. Empty with
// errno in *error when it names no folder that can be opened.
QString TypedFolder(const QString &typed, const QString &base, int *error);

// Whether two folder paths name the same text, a final '/' aside.
bool SameFolderText(const QString &a, const QString &b);

// Told when the chosen folder is reached through a link, before its real
// path is stored.
QString LinkedFolderMessage(const QString &chosen, const QString &real);
