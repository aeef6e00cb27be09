/*
 * Runs the three read-only functions on small files in a scratch folder and on byte arrays in
 * memory, and checks their results as plain numbers. Two tables drive the comparison and
 * distinct-byte tests, while the frequency tests are written out one by one. Failing or partial
 * reads are produced by replacing the read entry of the shared call table, which a recorder
 * restores when it goes out of scope.
 */
#include "purgelib.h"

#include "scratch_dir.h"
#include "sys_calls.h"
#include "sys_recorder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

namespace purgelib {
namespace {

using testing::bytes;
using testing::call;
using testing::scratch_dir;
using testing::sys_recorder;

const std::string missing = "\x01missing";  // a name no case creates
const std::string folder = "\x01folder";     // not a regular file: cannot be opened

// Flipping all eight bits makes the byte differ whatever it was. The data is taken by value, so
// the caller's copy stays as it is.
bytes with_change_at(bytes data, size_t offset)
{
    data[offset] ^= 0xFF;
    return data;
}

struct compare_case {
    const char *name;
    std::string first;   // content, or one of the markers above
    std::string second;
    int32_t result;
};

// GoogleTest calls this to print a parameter, so a failure shows the case name and not 40000 bytes
// of content.
void PrintTo(const compare_case &c, std::ostream *os) { *os << c.name; }

class CompareFiles : public ::testing::TestWithParam<compare_case> {};

// Turns a case's content into a path. The missing marker gives a name that is never written, the
// folder marker the scratch folder itself, and anything else a new file with that content.
std::string make(scratch_dir &dir, const std::string &name, const std::string &content)
{
    if (content == missing)
        return dir.path(name + ".none");
    if (content == folder)
        return dir.root().string();
    return dir.write(name, content);
}

TEST_P(CompareFiles, FindTheFirstDifference)
{
    const compare_case &c = GetParam();
    scratch_dir dir;
    std::string first = make(dir, "a", c.first);
    std::string second = make(dir, "b", c.second);
    // Created after the files are written, so it is in place just for the comparison. The check
    // below covers the early returns too, such as a second file that cannot be opened while the
    // first is already open.
    sys_recorder rec;
    EXPECT_EQ(compare_files(first.c_str(), second.c_str()), c.result);
    EXPECT_TRUE(rec.all_closed());
}

std::string text_of(const bytes &b) { return std::string(b.begin(), b.end()); }

// Two full blocks of 16384 bytes and a last one of 7232, so the comparison has to carry its offset
// over block boundaries.
const std::string long_data = text_of(testing::pattern(40000));

// In second_ends_at_block_boundary the second round reads 16384 bytes against none, so nothing is
// left to compare and the result is the offset, 16384. The case both_missing gives -11 because the
// first path is opened first.
INSTANTIATE_TEST_SUITE_P(
    Engine, CompareFiles,
    ::testing::Values(compare_case{"identical", "abc", "abc", -1},
                      compare_case{"both_empty", "", "", -1},
                      compare_case{"first_empty", "", "abc", -31},
                      compare_case{"second_empty", "abc", "", -32},
                      compare_case{"last_byte_differs", "abc", "abd", 2},
                      compare_case{"first_byte_differs", "xbc", "abc", 0},
                      compare_case{"second_longer", "abc", "abcdef", 3},
                      compare_case{"first_longer", "abcdef", "abc", 3},
                      compare_case{"identical_over_blocks", long_data, long_data, -1},
                      compare_case{"difference_in_second_block", long_data,
                                   text_of(with_change_at(testing::pattern(40000), 20000)), 20000},
                      compare_case{"second_ends_at_block_boundary", long_data, long_data.substr(0, 16384), 16384},
                      compare_case{"first_missing", missing, "abc", -11},
                      compare_case{"second_missing", "abc", missing, -12},
                      compare_case{"both_missing", missing, missing, -11},
                      compare_case{"first_is_a_folder", folder, "abc", -11},
                      compare_case{"second_is_a_folder", "abc", folder, -12}),
    [](const ::testing::TestParamInfo<compare_case> &info) { return std::string(info.param.name); });

TEST(SelectedByteFrequencies, CountsOnlyByteValues)
{
    scratch_dir dir;
    std::string file = dir.write("z", testing::repeated(0, 4));
    // 0 occurs four times and 255 is a valid value that does not occur; -1 and 300 are no byte
    // values and must come back as 0.
    int32_t v[4] = {0, 255, -1, 300};
    ASSERT_EQ(selected_byte_frequencies(file.c_str(), &v[0], &v[1], &v[2], &v[3]), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{4, 0, 0, 0}));
}

TEST(SelectedByteFrequencies, CountsAcrossBlocksAndRepeatedValues)
{
    scratch_dir dir;
    bytes data = testing::repeated('a', 40000);
    // Every fourth byte becomes 'b', which makes 10000 of them and leaves 30000 of 'a'. Asking for
    // 'a' twice must give the full count both times.
    for (size_t i = 0; i < data.size(); i += 4)
        data[i] = 'b';
    std::string file = dir.write("f", data);
    int32_t v[4] = {'a', 'b', 'a', 'c'};
    ASSERT_EQ(selected_byte_frequencies(file.c_str(), &v[0], &v[1], &v[2], &v[3]), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{30000, 10000, 30000, 0}));
}

TEST(SelectedByteFrequencies, FailuresLeaveTheValuesAlone)
{
    scratch_dir dir;
    std::string file = dir.write("f", "abc");
    // None of these values occurs in "abc", so a call that stored its counts despite failing would
    // turn them into zeros.
    int32_t v[4] = {1, 2, 3, 4};
    EXPECT_EQ(selected_byte_frequencies(dir.path("none").c_str(), &v[0], &v[1], &v[2], &v[3]), -1);
    EXPECT_EQ(selected_byte_frequencies(dir.root().c_str(), &v[0], &v[1], &v[2], &v[3]), -1);
    {
        sys_recorder rec;  // puts the real table back afterwards
        sys.read = [](int, void *, size_t) -> ssize_t {
            errno = EIO;
            return -1;
        };
        EXPECT_EQ(selected_byte_frequencies(file.c_str(), &v[0], &v[1], &v[2], &v[3]), -2);
    }
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(SelectedByteFrequencies, InterruptedReadsAreRetried)
{
    scratch_dir dir;
    std::string file = dir.write("f", testing::repeated(7, 20000));
    sys_recorder rec;  // puts the real table back afterwards
    // Every other call fails with EINTR, starting with the first, and the rest return at most 1000
    // bytes. A full block thus needs 17 successful reads, sixteen of 1000 bytes and one of 384.
    // The state is static because a lambda with captures could not be stored as a plain function
    // pointer.
    sys.read = [](int fd, void *data, size_t size) -> ssize_t {
        static bool interrupted = false;
        interrupted = !interrupted;
        if (interrupted) {
            errno = EINTR;
            return -1;
        }
        // Goes through the real table, as sys.read is now this very function and would call
        // itself.
        return real_sys.read(fd, data, size < 1000 ? size : 1000);
    };
    int32_t v[4] = {7, -1, -1, -1};
    ASSERT_EQ(selected_byte_frequencies(file.c_str(), &v[0], &v[1], &v[2], &v[3]), 0);
    EXPECT_EQ(v[0], 20000);
}

// The length is kept apart from the data so that a case can pass one that is shorter, zero or
// negative.
struct distinct_case {
    const char *name;
    bytes data;
    int32_t length;
    int32_t result;
};

void PrintTo(const distinct_case &c, std::ostream *os) { *os << c.name; }

class NumDifferentBytes : public ::testing::TestWithParam<distinct_case> {};

TEST_P(NumDifferentBytes, CountsDistinctValues)
{
    const distinct_case &c = GetParam();
    EXPECT_EQ(num_different_bytes(c.data.data(), c.length), c.result);
}

bytes all_values()
{
    bytes b;
    for (int i = 0; i < 256; ++i)
        b.push_back(static_cast<unsigned char>(i));
    return b;
}

// With length 2 the 'b' in third place must not be counted, so the result is 1. The zero-length
// case still holds one byte, which shows that the length alone decides.
INSTANTIATE_TEST_SUITE_P(Engine, NumDifferentBytes,
                         ::testing::Values(distinct_case{"aba", {'a', 'b', 'a'}, 3, 2},
                                           distinct_case{"single", {'x'}, 1, 1},
                                           distinct_case{"all_values", all_values(), 256, 256},
                                           distinct_case{"only_the_given_length", {'a', 'a', 'b'}, 2, 1},
                                           distinct_case{"empty", {'a'}, 0, -1},
                                           distinct_case{"negative_length", {'a'}, -1, 0}),
                         [](const ::testing::TestParamInfo<distinct_case> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace purgelib
