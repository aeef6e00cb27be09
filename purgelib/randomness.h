// The randomness measure of a buffer or a file: how far the frequencies of
// non-overlapping byte pairs (top bit of each byte ignored) stray from a
// uniform spread. Failures come back as negative values (-11 .. -17).
#ifndef PURGELIB_RANDOMNESS_H
#define PURGELIB_RANDOMNESS_H

#include <cstdint>

namespace purgelib {

// 128 x 128 pair counters, allocated per call.
struct pair_table {
    int64_t cells[128][128];
};

pair_table *pair_table_new();
void pair_table_free(pair_table *table);
// Counts the pairs (0,1), (2,3), ... of `data`; an odd last byte is left out.
void pair_table_add(pair_table *table, const unsigned char *data, int64_t length);

// The statistic over `length` counted bytes; frees the table when `release`.
double randomness_statistic(pair_table *table, int64_t length, int64_t min_length, bool release);

}  // namespace purgelib

#endif
