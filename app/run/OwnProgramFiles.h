// The files a purge must never touch because the running program depends on
// them: its own executable and the engine library it loads. Overwriting
// either while it is mapped would crash the run halfway through a file.
// A file counts as one of them when its path names it exactly or when it is
// the same file under another name (a hard link, or a path through a link).
#pragma once

#include <QByteArray>
#include <QString>

// Absolute path of the running executable.
QString OwnExecutablePath();

bool IsOwnProgramFile(const QString &path);
// path in the file system's bytes (a walk's path through a held folder).
bool IsOwnProgramFile(const QByteArray &path);
// The file name in the folder held by folderFd (a walk's file), the same
// as its path through the held folder gives, without a lookup in /proc.
bool IsOwnProgramFileIn(int folderFd, const QByteArray &name);
