#include "purge.h"

#include "generators.h"
#include "overwrite_pass.h"
#include "purgelib.h"
#include "sys_calls.h"

#include <cerrno>
#include <cstring>

namespace purgelib {

namespace {

// Stands for a random pass in a pass sequence; real fills are 0..32767.
constexpr int32_t random_fill = -1;

struct pass_sequence {
    const int32_t *fills;
    int32_t length;
};

constexpr int32_t random_bytes[] = {random_fill};
constexpr int32_t bit_patterns[] = {0xAA, 0x55, 0x0A, 0xF5};
constexpr int32_t patterns_and_random[] = {0xAA, 0x55, random_fill, 0x0A, 0xF5, random_fill};

constexpr pass_sequence purge_types[] = {
    {random_bytes, 1},
    {bit_patterns, 4},
    {patterns_and_random, 6},
};

bool empty_path(const char *path) { return path == nullptr || path[0] == '\0'; }

seed_source clock_seeded_source(const char *path)
{
    return seed_source(static_cast<uint32_t>(sys.time(nullptr)) +
                       static_cast<uint32_t>(std::strlen(path)));
}

// Draws come in groups of three of which only the third counts; values
// below 256 would select a constant byte, so the whole group is redrawn.
int32_t draw_grouped_fill(seed_source &source)
{
    int32_t fill;
    do {
        source.draw();
        source.draw();
        fill = source.draw();
    } while (fill < 256);
    return fill;
}

int32_t draw_single_fill(seed_source &source)
{
    int32_t fill;
    do {
        fill = source.draw();
    } while (fill < 256);
    return fill;
}

}  // namespace

int32_t delete_file(const char *path)
{
    if (sys.unlink(path) == 0)
        return 0;
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
        return QN_PURGE_DELETE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EROFS:
        return QN_PURGE_DELETE_DENIED;
    default:
        return QN_PURGE_DELETE_FAILED;
    }
}

}  // namespace purgelib

using namespace purgelib;

extern "C" int32_t qn_purge_file_progress(const char *path, int32_t purge_type,
                                          int32_t repetitions, int32_t delete_after,
                                          int32_t purge_slack, int32_t cluster_size,
                                          qn_progress_fn progress, void *context)
{
    if (empty_path(path))
        return QN_PURGE_EMPTY_PATH;
    if (purge_type < 0 || purge_type > 2)
        return QN_PURGE_BAD_TYPE;

    seed_source source = clock_seeded_source(path);
    const pass_sequence &sequence = purge_types[purge_type];
    pass_progress tracker;
    tracker.callback = progress;
    tracker.context = context;
    tracker.passes_left = repetitions > 0 ? int64_t{repetitions} * sequence.length : 0;

    int32_t result = QN_PURGE_OK;
    for (int32_t rep = 0; rep < repetitions && result == 0; ++rep) {
        for (int32_t i = 0; i < sequence.length; ++i) {
            int32_t fill = sequence.fills[i];
            if (fill == random_fill)
                fill = draw_grouped_fill(source);
            result = overwrite_pass(path, fill, purge_slack != 0, cluster_size, &tracker);
            --tracker.passes_left;
            if (result != 0)
                break;
        }
    }

    // A file that could not be overwritten is still deleted when asked:
    // the caller wanted it gone either way.
    if (delete_after != 0) {
        int32_t deleted = delete_file(path);
        if (deleted != 0)
            result = deleted;
    }
    return result;
}

extern "C" int32_t qn_purge_file(const char *path, int32_t purge_type, int32_t repetitions,
                                 int32_t delete_after, int32_t purge_slack, int32_t cluster_size)
{
    return qn_purge_file_progress(path, purge_type, repetitions, delete_after, purge_slack,
                                  cluster_size, nullptr, nullptr);
}

extern "C" int32_t purge_file(const char *path, int32_t pass_code, int32_t purge_slack,
                              int32_t cluster_size)
{
    if (empty_path(path))
        return QN_PURGE_EMPTY_PATH;

    int32_t result = QN_PURGE_OK;
    uint32_t code = static_cast<uint32_t>(pass_code);
    if (code != 0) {
        seed_source source = clock_seeded_source(path);
        for (int i = 0; i < 16; ++i)
            source.draw();

        uint32_t random_passes = code <= 99 ? code : 1;
        for (uint32_t i = 0; i < random_passes && result == 0; ++i)
            result = overwrite_pass(path, draw_single_fill(source), purge_slack != 0,
                                    cluster_size, nullptr);
        if (code >= 100 && code <= 999) {
            for (int32_t fill : bit_patterns) {
                if (result != 0)
                    break;
                result = overwrite_pass(path, fill, purge_slack != 0, cluster_size, nullptr);
            }
        }
    }

    int32_t deleted = delete_file(path);
    if (deleted != 0)
        result = deleted;
    return result;
}
