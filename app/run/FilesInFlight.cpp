#include "run/FilesInFlight.h"

namespace {

// 256 blocks, each flushed: long enough on any disk for its progress to be
// watched, and Stop pressed then must leave every later file untouched.
constexpr qint64 kAloneFrom = qint64(4) << 20;

} // namespace

bool PurgedAlone(qint64 bytes, int overwrites)
{
    if (overwrites < 1)
        overwrites = 1;
    return bytes >= kAloneFrom / overwrites;
}
