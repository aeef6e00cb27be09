// The purge calls: open the file once, run a purge type's pass sequence (or
// the older single pass code) over it, and delete it only when every pass
// succeeded. A file that could not be fully overwritten is never deleted:
// the caller learns why, and the file is still there to try again. Each call
// seeds its own seed source from the clock and the path length.
#include "generators.h"
#include "overwrite_pass.h"
#include "purge_target.h"
#include "purgelib.h"
#include "sys_calls.h"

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

// A missing file keeps the old answer when deletion was asked (the deletion
// would not have found it either); anything else that cannot be opened is
// left exactly as it is.
int32_t open_failure(target_open outcome, bool delete_after)
{
    return outcome == target_open::missing && delete_after ? QN_PURGE_DELETE_NOT_FOUND
                                                           : QN_PURGE_OPEN_FAILED;
}

int32_t finish(purge_target *target, int32_t passes_result, bool delete_after)
{
    int32_t result = passes_result;
    if (result == QN_PURGE_OK && delete_after)
        result = delete_target(*target);
    close_target(target);
    return result;
}

}  // namespace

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
    bool deleting = delete_after != 0;
    if (repetitions <= 0 && !deleting)
        return QN_PURGE_OK;

    seed_source source = clock_seeded_source(path);
    purge_target target;
    target_open opened =
        open_target(path, repetitions > 0 ? target_use::overwrite : target_use::delete_only, &target);
    if (opened != target_open::opened)
        return open_failure(opened, deleting);

    const pass_sequence &sequence = purge_types[purge_type];
    pass_progress tracker;
    tracker.callback = progress;
    tracker.context = context;
    tracker.passes_left = repetitions > 0 ? int64_t{repetitions} * sequence.length : 0;

    int32_t result = QN_PURGE_OK;
    for (int32_t rep = 0; rep < repetitions && result == QN_PURGE_OK; ++rep) {
        for (int32_t i = 0; i < sequence.length && result == QN_PURGE_OK; ++i) {
            int32_t fill = sequence.fills[i];
            if (fill == random_fill)
                fill = draw_grouped_fill(source);
            result = overwrite_pass(target.fd, fill, purge_slack != 0, cluster_size, &tracker);
            --tracker.passes_left;
        }
    }
    return finish(&target, result, deleting);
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

    uint32_t code = static_cast<uint32_t>(pass_code);
    purge_target target;
    target_open opened =
        open_target(path, code != 0 ? target_use::overwrite : target_use::delete_only, &target);
    if (opened != target_open::opened)
        return open_failure(opened, true);

    int32_t result = QN_PURGE_OK;
    if (code != 0) {
        seed_source source = clock_seeded_source(path);
        for (int i = 0; i < 16; ++i)
            source.draw();
        uint32_t random_passes = code <= 99 ? code : 1;
        for (uint32_t i = 0; i < random_passes && result == QN_PURGE_OK; ++i)
            result = overwrite_pass(target.fd, draw_single_fill(source), purge_slack != 0,
                                    cluster_size, nullptr);
        if (code >= 100 && code <= 999) {
            for (int32_t fill : bit_patterns) {
                if (result != QN_PURGE_OK)
                    break;
                result = overwrite_pass(target.fd, fill, purge_slack != 0, cluster_size, nullptr);
            }
        }
    }
    return finish(&target, result, true);
}
