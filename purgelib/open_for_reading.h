// Opening a file whose bytes the statistics read. Only regular files are
// read: a FIFO would block the open or the reads for ever, a device such as
// /dev/zero never ends, and a folder cannot be read at all; each of those is
// refused at once as a file that cannot be opened.
#ifndef PURGELIB_OPEN_FOR_READING_H
#define PURGELIB_OPEN_FOR_READING_H

namespace purgelib {

// A descriptor of the regular file at `path` (links followed: reading harms
// nothing), or -1.
int open_regular_for_reading(const char *path);

}  // namespace purgelib

#endif
