// The purge calls: run a purge type's pass sequence (or the older single
// pass code) over one file through overwrite_pass, then delete the file.
// Each call seeds its own seed source from the clock and the path length.
#ifndef PURGELIB_PURGE_H
#define PURGELIB_PURGE_H

#include <cstdint>

namespace purgelib {

// Removes the file's directory entry: 0, or -4 (not found), -5 (access
// denied, busy, read-only file system) or -6 (anything else).
int32_t delete_file(const char *path);

}  // namespace purgelib

#endif
