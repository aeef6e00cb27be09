// The engine's generators written out a second time, straight from their
// definitions, so that tests can say which bytes and fill values a purge
// must produce without asking the engine itself.
#ifndef PURGELIB_TESTING_REFERENCE_STREAMS_H
#define PURGELIB_TESTING_REFERENCE_STREAMS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace purgelib::testing {

// The first `count` bytes a random pass with this fill value writes.
std::vector<unsigned char> random_pass_bytes(uint32_t fill, std::size_t count);

// Fill values of the random passes of the purge call with its clock seed:
// grouped (third of three, the call with a purge type) or single draws
// after 16 discarded ones (the call with a pass code).
std::vector<int32_t> grouped_fills(uint32_t seed, std::size_t count);
std::vector<int32_t> single_fills(uint32_t seed, std::size_t count);

}  // namespace purgelib::testing

#endif
