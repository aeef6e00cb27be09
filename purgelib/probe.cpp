// Free file-name probing: a name counts as free only when a file of that
// name can really be created (and is removed again at once), which also
// proves the folder writable.
#include "purgelib.h"
#include "sys_calls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

using namespace purgelib;

extern "C" int32_t new_file_creatable(const char *path)
{
    if (path == nullptr)
        return -1;
    int fd = robust_open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        return errno == EEXIST ? 0 : -1;
    close_fd(fd);
    // A probe file that cannot be removed stays behind; the name was still
    // creatable, which is what the caller asked.
    sys.unlink(path);
    return 1;
}

extern "C" int32_t new_filepath_extension(const char *path)
{
    if (path == nullptr || path[0] == '\0')
        return 0;
    size_t length = std::strlen(path);
    size_t room = length + 16 + 1;
    char *candidate = static_cast<char *>(std::malloc(room));
    if (candidate == nullptr)
        return 0;
    int32_t found = 0;
    for (int32_t k = 1; k <= 999 && found == 0; ++k) {
        std::snprintf(candidate, room, "%s%d", path, k);
        if (new_file_creatable(candidate) == 1)
            found = k;
    }
    std::free(candidate);
    return found;
}
