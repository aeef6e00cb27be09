/*
 * Advances two linear congruential states modulo 2^32; fill takes its bytes from successive next
 * words, while draw returns bits 16 to 30.
 */
#include "generators.h"

namespace purgelib {

uint32_t block_generator::next()
{
    state_ = state_ * 0xE517EDu + 0x183u;
    return state_;
}

void block_generator::fill(unsigned char *data, uint32_t size)
{
    // A tail of one to three bytes stays untouched.
    for (uint32_t i = 0; i + 4 <= size; i += 4) {
        uint32_t word = next();
        data[i] = static_cast<unsigned char>(word);
        data[i + 1] = static_cast<unsigned char>(word >> 8);
        data[i + 2] = static_cast<unsigned char>(word >> 16);
        data[i + 3] = static_cast<unsigned char>(word >> 24);
    }
}

int32_t seed_source::draw()
{
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFFu);
}

}  // namespace purgelib
