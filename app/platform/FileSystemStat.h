// Figures of the file system that holds a path, asked of the kernel
// (statvfs): the space an ordinary user may still fill and the size of one
// allocation unit.
#pragma once

#include <QString>
#include <optional>

struct FileSystemStat {
    qint64 bytesAvailable = 0;   // f_bavail * f_frsize: without the root reserve
    qint64 fragmentSize = 0;     // f_frsize: the unit space is allotted in
    qint64 bytesFree = 0;        // f_bfree * f_frsize: with the root reserve
};

// nullopt with errno in *error when the kernel cannot say.
std::optional<FileSystemStat> StatFileSystem(const QString &path, int *error = nullptr);

// The same for the file system that holds an open descriptor (also one
// opened with O_PATH), so that no path has to be resolved again.
std::optional<FileSystemStat> StatFileSystemOf(int fd, int *error = nullptr);
