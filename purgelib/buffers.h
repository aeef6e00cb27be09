// The engine's 16384-byte blocks. Every call keeps its own on its stack, so
// calls on different threads share no byte of them and nothing is allocated
// per pass.
#ifndef PURGELIB_BUFFERS_H
#define PURGELIB_BUFFERS_H

#include <cstddef>

namespace purgelib {

constexpr size_t block_size = 16384;

struct block_buffer {
    alignas(64) unsigned char bytes[block_size];
};

}  // namespace purgelib

#endif
