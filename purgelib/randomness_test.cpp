/*
 * Checks the randomness measure through its two entry points, one taking a buffer and one taking a
 * path. Table-driven cases pin the exact negative code for each rejected input, while the single
 * tests check a hand-computed value, the bytes the measure must ignore, and agreement between file
 * and buffer. The file cases build their input in a scratch directory and also require every
 * opened descriptor to be closed again.
 */
#include "purgelib.h"

#include "scratch_dir.h"
#include "sys_recorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace purgelib {
namespace {

using testing::bytes;
using testing::scratch_dir;

// Every ordered pair of 7-bit values exactly once: a perfectly even spread.
bytes every_pair_once()
{
    // Ends with 128 * 128 pairs of two bytes, 32768 in all, the length the even-pairs case passes.
    bytes b;
    for (int a = 0; a < 128; ++a)
        for (int c = 0; c < 128; ++c) {
            b.push_back(static_cast<unsigned char>(a));
            b.push_back(static_cast<unsigned char>(c));
        }
    return b;
}

struct measure_case {
    // Also serves as the test name suffix, so it must be unique in its suite and hold only
    // letters, digits and underscores.
    const char *name;
    bytes data;
    int32_t length;
    int32_t min_length;
    double result;
};

void PrintTo(const measure_case &c, std::ostream *os) { *os << c.name; }

class RandomnessFailures : public ::testing::TestWithParam<measure_case> {};

TEST_P(RandomnessFailures, AreNegativeCodes)
{
    const measure_case &c = GetParam();
    // Exact comparison is fine here: small whole numbers are represented exactly in a double.
    EXPECT_EQ(randomness_measure(c.data.data(), c.length, c.min_length), c.result);
}

// The empty case still holds one byte, so the pointer is valid and only the zero length can cause
// -14. With length 3 and minimum 3, the unpaired byte goes first and the remaining 2 fall short.
INSTANTIATE_TEST_SUITE_P(
    Engine, RandomnessFailures,
    ::testing::Values(measure_case{"one_byte", {'a'}, 1, 0, -13},
                      measure_case{"empty", {'a'}, 0, 0, -14},
                      measure_case{"shorter_than_minimum", testing::pattern(10), 10, 11, -15},
                      measure_case{"odd_length_drops_below_minimum", testing::pattern(3), 3, 3, -15},
                      measure_case{"perfectly_even_pairs", every_pair_once(), 32768, 0, -17}),
    [](const ::testing::TestParamInfo<measure_case> &info) { return std::string(info.param.name); });

TEST(RandomnessMeasure, FollowsThePairDeviationFormula)
{
    // One pair in 16384 cells, one first byte in 128 rows, n = 2.
    const double cell = 1.0 / 16384, row = 1.0 / 128;
    // Squared deviations from uniform: the one occupied cell is off by 1 - cell, the other 16383
    // by cell each. The sum is 1 - 1/16384, and the result comes to about 0.487.
    double pair_sum = std::pow(1 - cell, 2) + 16383 * cell * cell;
    double first_sum = std::pow(1 - row, 2) + 127 * row * row;
    double expected = 0.5 * (2 / (3 * (std::log(pair_sum) + std::log(2.0))) - std::log(first_sum) / std::log(2.0));
    const unsigned char ab[] = {'a', 'b'};
    EXPECT_DOUBLE_EQ(randomness_measure(ab, 2, 0), expected);
}

TEST(RandomnessMeasure, IgnoresTopBitsAndAnUnpairedLastByte)
{
    bytes data = testing::pattern(1001);
    bytes high = data;
    for (auto &b : high)
        b ^= 0x80;
    double plain = randomness_measure(data.data(), 1000, 0);
    // Two equal failure codes would satisfy the comparisons below, so a real measurement is
    // required first.
    EXPECT_GT(plain, 0.0);
    EXPECT_DOUBLE_EQ(randomness_measure(high.data(), 1000, 0), plain);
    EXPECT_DOUBLE_EQ(randomness_measure(data.data(), 1001, 0), plain);
}

TEST(FileRandomness, MatchesTheBufferMeasureOfTheSameBytes)
{
    scratch_dir dir;
    bytes data = testing::pattern(50000);
    std::string file = dir.write("f", data);
    EXPECT_DOUBLE_EQ(file_randomness(file.c_str(), 0), randomness_measure(data.data(), 50000, 0));
}

struct file_case {
    const char *name;
    // A callback, because the scratch directory exists only once the test body runs, after the
    // parameters are built.
    std::function<std::string(scratch_dir &)> make;
    int32_t min_length;
    double result;
};

void PrintTo(const file_case &c, std::ostream *os) { *os << c.name; }

class FileRandomnessFailures : public ::testing::TestWithParam<file_case> {};

TEST_P(FileRandomnessFailures, AreNegativeCodes)
{
    scratch_dir dir;
    std::string path = GetParam().make(dir);
    // Starts after the input is made, so it spans just the measured call; the early failure
    // returns must close their descriptors too.
    testing::sys_recorder rec;
    EXPECT_EQ(file_randomness(path.c_str(), GetParam().min_length), GetParam().result);
    EXPECT_TRUE(rec.all_closed());
}

INSTANTIATE_TEST_SUITE_P(
    Engine, FileRandomnessFailures,
    ::testing::Values(file_case{"missing", [](scratch_dir &d) { return d.path("none"); }, 0, -11},
                      file_case{"folder", [](scratch_dir &d) { return d.root().string(); }, 0, -11},
                      file_case{"empty", [](scratch_dir &d) { return d.write("e", ""); }, 0, -14},
                      file_case{"shorter_than_minimum", [](scratch_dir &d) { return d.write("s", "abcd"); }, 5, -15},
                      file_case{"odd_length_drops_below_minimum", [](scratch_dir &d) { return d.write("o", "abc"); },
                                3, -15},
                      file_case{"perfectly_even_pairs", [](scratch_dir &d) { return d.write("p", every_pair_once()); },
                                0, -17}),
    [](const ::testing::TestParamInfo<file_case> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace purgelib
