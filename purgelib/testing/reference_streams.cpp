/*
 * Two linear congruential generators with 32-bit states that wrap modulo 2^32 yield the expected
 * bytes and fill values. random_pass_bytes uses the whole state of one, while both fill lists draw
 * 15-bit values from the other.
 */
#include "reference_streams.h"

namespace purgelib::testing {

namespace {

struct classic_rand {
    uint32_t state;
    int32_t next()
    {
        // Seed 1 gives state 2745024, and shifting by 16 makes the first draw 41.
        state = state * 214013u + 2531011u;
        return static_cast<int32_t>((state >> 16) & 0x7FFF);
    }
};

}  // namespace

std::vector<unsigned char> random_pass_bytes(uint32_t fill, std::size_t count)
{
    std::vector<unsigned char> out;
    uint32_t state = fill;
    while (out.size() < count) {
        state = state * 15013869u + 387u;
        // Low byte first on any machine; a count of 6 takes four bytes from one state and two from
        // the next.
        for (int shift = 0; shift < 32 && out.size() < count; shift += 8)
            out.push_back(static_cast<unsigned char>(state >> shift));
    }
    return out;
}

std::vector<int32_t> grouped_fills(uint32_t seed, std::size_t count)
{
    classic_rand source{seed};
    std::vector<int32_t> fills;
    while (fills.size() < count) {
        source.next();
        source.next();
        int32_t value = source.next();
        // A value under 256 discards its whole group of three.
        if (value >= 256)
            fills.push_back(value);
    }
    return fills;
}

std::vector<int32_t> single_fills(uint32_t seed, std::size_t count)
{
    classic_rand source{seed};
    for (int i = 0; i < 16; ++i)
        source.next();
    std::vector<int32_t> fills;
    while (fills.size() < count) {
        int32_t value = source.next();
        if (value >= 256)
            fills.push_back(value);
    }
    return fills;
}

}  // namespace purgelib::testing
