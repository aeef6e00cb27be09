// File systems that hold no user data but the kernel's own settings and
// views (proc, sysfs, cgroup, debugfs and the like). Their "files" look like
// small regular files, and writing random bytes into them changes how the
// running system behaves, so no walk ever enters such a folder, whatever
// the options.
#pragma once

#include <QString>

// The name of the system file system that the descriptor's file or folder
// lies on ("sysfs"), or an empty text for any file system that holds files.
QString SystemFileSystemOf(int fd);

// The same for a file system's magic number (statfs f_type).
QString SystemFileSystemOfType(quint64 type);

// The same for a file system's type as the mount table names it ("sysfs",
// "devtmpfs").
bool IsSystemFileSystemType(const QString &type);
