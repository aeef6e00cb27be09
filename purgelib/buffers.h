// Static storage shared by every engine call. Keeping the blocks static
// means no allocation per pass, at the price that calls must not overlap.
#ifndef PURGELIB_BUFFERS_H
#define PURGELIB_BUFFERS_H

#include <cstddef>
#include <cstdint>

namespace purgelib {

constexpr size_t block_size = 16384;

// The write block of the purge passes; also the first read block.
extern unsigned char block_buffer[block_size];
// The second file's read block of compare_files.
extern unsigned char second_block_buffer[block_size];
// One counter per byte value.
extern int64_t byte_counts[256];

}  // namespace purgelib

#endif
