// quillon --list and --purge: the whole road from the command line to the
// exit status, on the terminal and without any window. The same checks as
// the main window's commands come first (the target, a folder with nothing
// to work on), then, for a purge, the same confirmation question, which
// waits for "yes" unless --yes was given; then the run itself, through the
// terminal host. Several paths (or the names of --files0-from) are one run
// over several targets: one question, one report, one summary, one status.
#pragma once

#include "cli/CommandLine.h"

// Needs a QCoreApplication (the engine is found beside the program). Also
// serves --help, --version and usage errors.
ExitStatus RunCommandLine(const CommandLine &line);
