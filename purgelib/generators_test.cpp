/*
 * Pins both generators to fixed sequences, so a changed constant, shift or byte order fails here.
 */
#include "generators.h"

#include <gtest/gtest.h>

#include <vector>

namespace purgelib {
namespace {

TEST(BlockGenerator, StartsFromFillValueWithLowByteFirst)
{
    block_generator generator(256);
    unsigned char block[16] = {};
    generator.fill(block, sizeof block);
    // The first word is 256 * 0xE517ED + 0x183 = 0xE517EE83, stored from its low byte 0x83
    // upwards.
    const std::vector<unsigned char> expected = {0x83, 0xEE, 0x17, 0xE5, 0xCA, 0x95,
                                                 0xC4, 0x98, 0x85, 0xD3, 0x25, 0x15};
    EXPECT_EQ(std::vector<unsigned char>(block, block + 12), expected);
}

TEST(BlockGenerator, ReseedingRestartsTheSequence)
{
    block_generator generator(4711);
    uint32_t first = generator.next();
    // Moves the state on, so that only a real restart can give the first word again.
    generator.next();
    generator = block_generator(4711);
    EXPECT_EQ(generator.next(), first);
    EXPECT_EQ(first, 4711u * 15013869u + 387u);
}

TEST(SeedSource, DrawsFifteenBitValuesOfTheClassicSequence)
{
    seed_source source(1);
    std::vector<int32_t> draws;
    for (int i = 0; i < 10; ++i)
        draws.push_back(source.draw());
    EXPECT_EQ(draws, (std::vector<int32_t>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358,
                                           26962, 24464}));
}

}  // namespace
}  // namespace purgelib
