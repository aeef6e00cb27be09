// write() as the terminal's output needs it: a write cut short (a pipe's
// reader slower than the program, a signal between two blocks) is continued
// where it stopped, and an interrupted call is tried again rather than taken
// for a failure. One loop for every place that writes text to a descriptor.
#pragma once

#include <QByteArray>

// False when bytes could not all be written; errno says why (EIO when the
// system wrote nothing and named no error).
bool WriteAll(int fd, const QByteArray &bytes);
