/*
 * Rates how evenly a buffer or a file spreads its bytes, looking only at the low seven bits of
 * each. Input is cut into non-overlapping byte pairs, which are counted in a 128 by 128 table; the
 * counts are then reduced to one double, with failures returned as negative codes. Both exports
 * allocate a table, fill it, and hand it over to the final step, which frees it.
 */
#include "randomness.h"

#include "buffers.h"
#include "open_for_reading.h"
#include "purgelib.h"
#include "sys_calls.h"

#include <cmath>
#include <cstdlib>

namespace purgelib {

namespace {

constexpr double result_open_failed = QN_RANDOMNESS_OPEN_FAILED;
constexpr double result_read_failed = QN_RANDOMNESS_READ_FAILED;
constexpr double result_no_memory = QN_RANDOMNESS_NO_MEMORY;
constexpr double result_empty = QN_RANDOMNESS_EMPTY;
constexpr double result_too_short = QN_RANDOMNESS_TOO_SHORT;
constexpr double result_no_table = QN_RANDOMNESS_NO_TABLE;
constexpr double result_zero_deviation = QN_RANDOMNESS_ZERO_DEVIATION;

// Here n is the even byte count, so n / 2 pairs were counted and 2 * cell / n is a pair's share: 3
// hits in 12 bytes give 0.5.
double statistic_of(const pair_table &table, double n)
{
    double pair_share = 1.0 / 16384.0;
    double first_share = 1.0 / 128.0;
    double pair_sum = 0.0;
    double first_sum = 0.0;
    for (int a = 0; a < 128; ++a) {
        int64_t row = 0;
        for (int b = 0; b < 128; ++b) {
            double d = 2.0 * static_cast<double>(table.cells[a][b]) / n - pair_share;
            pair_sum += d * d;
            row += table.cells[a][b];
        }
        double d = 2.0 * static_cast<double>(row) / n - first_share;
        first_sum += d * d;
    }
    // A logarithm of zero must not be taken. With 256 bytes whose masked first values each occur
    // once, every row share is exactly 1/128 and first_sum is 0.
    if (first_sum <= 0.0 || pair_sum <= 0.0)
        return result_zero_deviation;
    return 0.5 * (2.0 / (3.0 * (std::log(pair_sum) + std::log(n))) - std::log(first_sum) / std::log(n));
}

}  // namespace

pair_table *pair_table_new() { return static_cast<pair_table *>(std::calloc(1, sizeof(pair_table))); }

void pair_table_free(pair_table *table) { std::free(table); }

// Pairing restarts at data[0] on each call and an odd last byte is dropped, so input fed in pieces
// needs an even length in every piece but the last.
void pair_table_add(pair_table *table, const unsigned char *data, int64_t length)
{
    for (int64_t i = 0; i + 1 < length; i += 2)
        ++table->cells[data[i] & 0x7F][data[i + 1] & 0x7F];
}

double randomness_statistic(pair_table *table, int64_t length, int64_t min_length, bool release)
{
    // The minimum is tested against the rounded length: 5 bytes with a minimum of 5 become 4 and
    // are too short.
    int64_t n = length - (length & 1);
    double result;
    if (n == 0)
        result = result_empty;
    else if (n < min_length)
        result = result_too_short;
    else if (table == nullptr)
        result = result_no_table;
    else
        result = statistic_of(*table, static_cast<double>(n));
    if (release)
        pair_table_free(table);
    return result;
}

}  // namespace purgelib

using namespace purgelib;

extern "C" double randomness_measure(const unsigned char *data, int32_t length, int32_t min_length)
{
    if (length == 0)
        return result_empty;
    if (length < min_length)
        return result_too_short;
    // One byte holds no pair, so it gets the no-memory code here, whereas a one-byte file can
    // reach the empty result.
    if (length < 2 || data == nullptr)
        return result_no_memory;
    pair_table *table = pair_table_new();
    if (table == nullptr)
        return result_no_memory;
    pair_table_add(table, data, length);
    return randomness_statistic(table, length, min_length, true);
}

extern "C" double file_randomness(const char *path, int32_t min_length)
{
    int fd = open_regular_for_reading(path);
    if (fd < 0)
        return result_open_failed;
    pair_table *table = pair_table_new();
    if (table == nullptr) {
        close_fd(fd);
        return result_no_memory;
    }
    block_buffer block;
    int64_t count = 0;
    for (;;) {
        ssize_t n = robust_read_full(fd, block.bytes, block_size);
        if (n < 0) {
            close_fd(fd);
            pair_table_free(table);
            return result_read_failed;
        }
        if (n == 0)
            break;
        pair_table_add(table, block.bytes, n);
        count += n;
    }
    close_fd(fd);
    // Zero is tested first, so an empty file reports empty even when a minimum is set.
    if (count == 0 || count < min_length) {
        pair_table_free(table);
        return count == 0 ? result_empty : result_too_short;
    }
    return randomness_statistic(table, count, min_length, true);
}
