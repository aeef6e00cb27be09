#include "open_for_reading.h"

#include "sys_calls.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace purgelib {

int open_regular_for_reading(const char *path)
{
    if (path == nullptr)
        return -1;
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so
    // that fstat can refuse it.
    int fd = robust_open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    int status = -1;
    if (sys.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (status = sys.fcntl(fd, F_GETFL, 0)) < 0 ||
        sys.fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
        close_fd(fd);
        return -1;
    }
    return fd;
}

}  // namespace purgelib
