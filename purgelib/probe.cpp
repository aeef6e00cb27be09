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
        return QN_PROBE_FAILED;
    int fd = robust_open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        return errno == EEXIST ? QN_PROBE_EXISTS : QN_PROBE_FAILED;
    close_fd(fd);
    // A probe file that cannot be removed stays behind; the name was still
    // creatable, which is what the caller asked.
    sys.unlink(path);
    return QN_PROBE_CREATABLE;
}

extern "C" int32_t new_filepath_extension(const char *path)
{
    if (path == nullptr || path[0] == '\0')
        return QN_EXTENSION_NONE;
    size_t length = std::strlen(path);
    size_t room = length + 16 + 1;
    char *candidate = static_cast<char *>(std::malloc(room));
    if (candidate == nullptr)
        return QN_EXTENSION_NONE;
    int32_t found = QN_EXTENSION_NONE;
    for (int32_t k = 1; k <= 999 && found == QN_EXTENSION_NONE; ++k) {
        std::snprintf(candidate, room, "%s%d", path, k);
        if (new_file_creatable(candidate) == QN_PROBE_CREATABLE)
            found = k;
    }
    std::free(candidate);
    return found;
}
