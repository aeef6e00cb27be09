// The two pseudo-random generators of the purge passes. The seed source, a
// slow 15-bit generator seeded from the clock, only picks each random pass's
// fill value; the block generator, seeded with that value, produces the bytes
// (one multiply and add per four bytes, so a random pass costs about as much
// as a constant one). Both are plain values owned by the call that uses them.
#ifndef PURGELIB_GENERATORS_H
#define PURGELIB_GENERATORS_H

#include <cstdint>

namespace purgelib {

class block_generator {
public:
    explicit block_generator(uint32_t seed) : state_(seed) {}
    uint32_t next();
    // Fills `size` bytes (a multiple of 4) with the next words, least
    // significant byte first.
    void fill(unsigned char *data, uint32_t size);

private:
    uint32_t state_;
};

class seed_source {
public:
    explicit seed_source(uint32_t seed) : state_(seed) {}
    // A value from 0 to 32767.
    int32_t draw();

private:
    uint32_t state_;
};

}  // namespace purgelib

#endif
