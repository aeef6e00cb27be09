// The two pseudo-random generators of the purge passes. The seed source, a
// slow 15-bit generator seeded from the clock, only picks each random pass's
// fill value; the block generator, seeded with that value, produces the bytes
// (one multiply and add per four bytes, so a random pass costs about as much
// as a constant one).
#ifndef PURGELIB_GENERATORS_H
#define PURGELIB_GENERATORS_H

#include <cstdint>

namespace purgelib {

void block_gen_seed(uint32_t value);
uint32_t block_gen_next();

// Fills `size` bytes (a multiple of 4) with block generator words, least
// significant byte first.
void block_gen_fill(unsigned char *data, uint32_t size);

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
