// The program's text helpers in one include: file specification matching,
// path and name text, and durations in words. None of them touches the file
// system or a window.
#pragma once

#include "util/DurationText.h"
#include "util/NameMatching.h"
#include "util/PathText.h"
