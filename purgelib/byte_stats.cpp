// Read-only looks at file contents: where two files first differ, and how
// often chosen byte values occur. Files are read in 16384-byte blocks into
// blocks of the call's own; offsets and counts are 64-bit inside and
// saturate at INT32_MAX where the 32-bit result cannot hold them.
#include "buffers.h"
#include "open_for_reading.h"
#include "purgelib.h"
#include "sys_calls.h"

#include <algorithm>
#include <iterator>
#include <cstring>

using namespace purgelib;

namespace {

int32_t saturate32(int64_t value) { return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)); }

// Reads both files in step and returns the offset of the first difference, or a negative code. It
// relies on a read coming back short only at the end of a file; otherwise unequal counts would
// pass for unequal lengths.
int32_t compare_open_files(int first, int second)
{
    block_buffer first_block;
    block_buffer second_block;
    const unsigned char *a = first_block.bytes;
    const unsigned char *b = second_block.bytes;
    int64_t offset = 0;
    for (;;) {
        ssize_t n1 = robust_read_full(first, first_block.bytes, block_size);
        if (n1 < 0)
            return QN_COMPARE_FIRST_READ_FAILED;
        ssize_t n2 = robust_read_full(second, second_block.bytes, block_size);
        if (n2 < 0)
            return QN_COMPARE_SECOND_READ_FAILED;
        // Offset is 0 only in the first round, since a round that goes on adds a count above zero.
        // Later a zero count means the file ended on a block boundary, not that it is empty.
        if (offset == 0) {
            if (n1 == 0 && n2 == 0)
                return QN_COMPARE_IDENTICAL;
            if (n1 == 0)
                return QN_COMPARE_FIRST_EMPTY;
            if (n2 == 0)
                return QN_COMPARE_SECOND_EMPTY;
        } else if (n1 == 0 && n2 == 0) {
            return QN_COMPARE_IDENTICAL;
        }
        ssize_t common = std::min(n1, n2);
        auto mismatch = std::mismatch(a, a + common, b);
        // For files that first differ at byte 20000, the second round has offset 16384 and finds
        // the mismatch at index 3616.
        if (mismatch.first != a + common)
            return saturate32(offset + (mismatch.first - a));
        // The shorter file is a prefix of the longer, so the difference lies where it ends: "abc"
        // against "abcdef" gives 3.
        if (n1 != n2)
            return saturate32(offset + common);
        offset += n1;
    }
}

}  // namespace

extern "C" int32_t compare_files(const char *first_path, const char *second_path)
{
    int first = open_regular_for_reading(first_path);
    if (first < 0)
        return QN_COMPARE_FIRST_OPEN_FAILED;
    int second = open_regular_for_reading(second_path);
    if (second < 0) {
        close_fd(first);
        return QN_COMPARE_SECOND_OPEN_FAILED;
    }
    int32_t result = compare_open_files(first, second);
    close_fd(first);
    close_fd(second);
    return result;
}

// Each pointer brings in a byte value and takes back its count. The results are stored only after
// the whole file has been read, so a failed open or read leaves the caller's values as they were.
extern "C" int32_t selected_byte_frequencies(const char *path, int32_t *value1, int32_t *value2,
                                             int32_t *value3, int32_t *value4)
{
    int fd = open_regular_for_reading(path);
    if (fd < 0)
        return QN_FREQUENCY_OPEN_FAILED;
    block_buffer block;
    int64_t counts[256] = {};
    for (;;) {
        ssize_t n = robust_read_full(fd, block.bytes, block_size);
        if (n < 0) {
            close_fd(fd);
            return QN_FREQUENCY_READ_FAILED;
        }
        if (n == 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            ++counts[block.bytes[i]];
    }
    close_fd(fd);

    // A null pointer is skipped, and a number outside 0 to 255 gets the count 0. The pointers must
    // differ: one passed twice would have its first count read as a byte value.
    for (int32_t *value : {value1, value2, value3, value4}) {
        if (value == nullptr)
            continue;
        *value = (*value >= 0 && *value <= 255) ? saturate32(counts[*value]) : 0;
    }
    return QN_FREQUENCY_OK;
}

extern "C" int32_t num_different_bytes(const unsigned char *data, int32_t length)
{
    // Checked before the pointer, so null data with length 0 gives the empty code and not 0.
    if (length == 0)
        return QN_DISTINCT_EMPTY;
    if (length < 0 || data == nullptr)
        return 0;
    bool seen[256] = {};
    for (int32_t i = 0; i < length; ++i)
        seen[data[i]] = true;
    return static_cast<int32_t>(std::count(std::begin(seen), std::end(seen), true));
}
