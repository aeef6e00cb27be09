/*
 * Defines two page-aligned blocks and a table of 256 counts.
 */
#include "buffers.h"

namespace purgelib {

alignas(4096) unsigned char block_buffer[block_size];
alignas(4096) unsigned char second_block_buffer[block_size];
int64_t byte_counts[256];

}  // namespace purgelib
