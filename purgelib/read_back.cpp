#include "read_back.h"

#include "buffers.h"
#include "generators.h"
#include "sys_calls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>

namespace purgelib {

namespace {

// What O_DIRECT asks of the buffer, offsets and lengths on the devices this
// runs on (logical blocks of 512 or 4096 bytes); a device that asks more
// refuses the read with EINVAL, and the plain read takes over.
constexpr size_t direct_alignment = 4096;
// Large reads: the read-back of a big file costs a fraction of its pass,
// whose every 16 KiB block waited for a flush.
constexpr size_t read_chunk = size_t{1} << 20;
static_assert(read_chunk % direct_alignment == 0 && read_chunk % block_size == 0);

// The pass's bytes again, in order, from its first byte: the generator runs
// in whole blocks exactly as the pass ran it, so reads of any length can be
// compared as they come.
class pass_stream {
public:
    explicit pass_stream(int32_t fill)
        : generator_(static_cast<uint32_t>(fill)), random_(fill > 255)
    {
        if (!random_)
            std::memset(block_.bytes, fill, block_size);
    }

    bool next_bytes_are(const unsigned char *data, size_t size)
    {
        while (size > 0) {
            if (used_ == block_size) {
                if (random_)
                    generator_.fill(block_.bytes, block_size);
                used_ = 0;
            }
            size_t n = std::min(size, block_size - used_);
            if (std::memcmp(data, block_.bytes + used_, n) != 0)
                return false;
            used_ += n;
            data += n;
            size -= n;
        }
        return true;
    }

private:
    block_buffer block_;
    block_generator generator_;
    bool random_;
    size_t used_ = block_size;
};

// Once the pass is flushed, its pages in the cache are clean and can be
// let go, so the next read must ask the device.
int drop_cached_pages(int fd)
{
    if (robust_fdatasync(fd) != 0)
        return errno;
    return sys.fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

int64_t round_up(int64_t value, int64_t unit) { return (value + unit - 1) / unit * unit; }

struct aligned_buffer {
    explicit aligned_buffer(size_t size)
        : bytes(static_cast<unsigned char *>(
              ::operator new(size, std::align_val_t{direct_alignment}, std::nothrow)))
    {
    }
    ~aligned_buffer()
    {
        if (bytes != nullptr)
            ::operator delete(bytes, std::align_val_t{direct_alignment});
    }
    aligned_buffer(const aligned_buffer &) = delete;
    aligned_buffer &operator=(const aligned_buffer &) = delete;
    unsigned char *bytes;
};

read_back_outcome failure(int error)
{
    read_back_outcome out;
    out.result = read_back_result::failed;
    out.error = error;
    return out;
}

// Reads [0, length) and compares it; `direct` says whether the descriptor
// is in O_DIRECT mode now, and is cleared when the reads fall back.
read_back_outcome compare_with_pass(int fd, int status, int32_t fill, int64_t length, bool *direct)
{
    read_back_outcome out;
    size_t buffer_size = static_cast<size_t>(
        std::min<int64_t>(read_chunk, round_up(length, direct_alignment)));
    aligned_buffer buffer(buffer_size);
    if (buffer.bytes == nullptr)
        return failure(ENOMEM);

    pass_stream expected(fill);
    int64_t offset = 0;
    while (offset < length) {
        int64_t left = length - offset;
        // A direct read takes whole aligned blocks; one past the end of the
        // file stops at the end.
        size_t want = static_cast<size_t>(
            std::min<int64_t>(buffer_size, *direct ? round_up(left, direct_alignment) : left));
        ssize_t n = robust_pread(fd, buffer.bytes, want, offset);
        if (n < 0) {
            int error = errno;
            if (!*direct || error != EINVAL)
                return failure(error);
            // The device wants a larger alignment (or a short read left an
            // unaligned offset): the rest through the dropped cache.
            *direct = false;
            if (sys.fcntl(fd, F_SETFL, status) != 0)
                return failure(errno);
            if (int dropped = drop_cached_pages(fd))
                return failure(dropped);
            continue;
        }
        if (n == 0) {
            out.result = read_back_result::differed;
            return out;
        }
        size_t got = static_cast<size_t>(std::min<int64_t>(n, left));
        if (!expected.next_bytes_are(buffer.bytes, got)) {
            out.result = read_back_result::differed;
            return out;
        }
        offset += static_cast<int64_t>(got);
    }
    out.result = read_back_result::matched;
    return out;
}

}  // namespace

read_back_outcome read_back_pass(int fd, int32_t fill, int64_t length)
{
    if (length <= 0) {
        read_back_outcome out;
        out.result = read_back_result::matched;
        return out;
    }
    int status = sys.fcntl(fd, F_GETFL, 0);
    if (status < 0)
        return failure(errno);
    if ((status & O_ACCMODE) == O_WRONLY)
        return failure(EACCES);

    bool direct = sys.fcntl(fd, F_SETFL, status | O_DIRECT) == 0;
    if (!direct) {
        // EINVAL: this file system has no direct I/O.
        if (errno != EINVAL)
            return failure(errno);
        if (int dropped = drop_cached_pages(fd))
            return failure(dropped);
    }
    read_back_outcome out = compare_with_pass(fd, status, fill, length, &direct);
    out.direct = direct;
    // Only the read wanted O_DIRECT. Should the flags not go back, nothing
    // follows on this descriptor that they would change: it is only looked
    // at (fstat, the lease) and closed.
    if (direct)
        sys.fcntl(fd, F_SETFL, status);
    return out;
}

}  // namespace purgelib
