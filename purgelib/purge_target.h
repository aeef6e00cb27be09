// The one file a purge call works on. It is opened once: first the folder
// part of the path, as given (so a caller may name a folder it holds open
// as /proc/self/fd/N), then the last component inside that folder, for
// writing (and reading, when the last pass is to be read back), never
// through a link, regular files only. Every pass writes
// through that one descriptor, and the deletion goes through the held
// folder after checking that the name still refers to the file that was
// overwritten. So a folder of the path swapped for a link while a purge
// runs can neither steer a later pass nor the deletion to another file.
#ifndef PURGELIB_PURGE_TARGET_H
#define PURGELIB_PURGE_TARGET_H

#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

namespace purgelib {

struct purge_target {
    int folder_fd = -1;
    int fd = -1;
    const char *name = nullptr;  // the last component, inside the caller's path
    dev_t device = 0;
    ino_t inode = 0;
    struct stat opened {};  // fstat of fd at the opening
};

enum class target_open {
    opened,
    // The file, or a folder on its path, does not exist.
    missing,
    // Not a regular file, a link, no permission, or any other failure.
    refused,
};

enum class target_use {
    overwrite,
    // Overwritten and then read back through the same descriptor. A file
    // its owner may write but not read is still opened, for writing only,
    // so that it is overwritten all the same and the read-back is what
    // fails.
    overwrite_and_read,
    // A call without passes only deletes: like a plain unlink it then needs
    // no permission on the file itself, only on its folder.
    delete_only,
};

// On failure *error (when given) receives errno of the call that failed, or
// 0 when the engine refused by its own rule (not a regular file, a path that
// names a folder, a name that changed between the look and the opening).
target_open open_target(const char *path, target_use use, purge_target *target,
                        int *error = nullptr);

// Removes the name when it still refers to the opened file: 0, or -4 (the
// name or its folder is gone), -5 (access denied, busy, read-only file
// system) or -6 (anything else, including a name that now refers to another
// file, which is then left alone). *error (when given) receives errno of
// the failed call, 0 for a name that leads to another file.
int32_t delete_target(const purge_target &target, int *error = nullptr);

// Closes both descriptors; the target may be closed more than once.
void close_target(purge_target *target);

}  // namespace purgelib

#endif
