// The purge calls: open the file once, run a purge type's pass sequence (or
// the older single pass code) over it, and delete it only when every pass
// succeeded and no other program changed the file meanwhile (change_watch).
// When the extended call is asked to, the last pass is read back from the
// device (read_back) before that, and a file whose read-back differs is
// kept too. A file that could not be fully overwritten is never deleted:
// the caller learns why, and the file is still there to try again. Each call
// seeds its own seed source from the clock and the path length.
#include "change_watch.h"
#include "generators.h"
#include "overwrite_pass.h"
#include "purge_target.h"
#include "purgelib.h"
#include "read_back.h"
#include "sys_calls.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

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

// What a call did, whichever export it was made through.
struct call_outcome {
    int32_t result = QN_PURGE_OK;
    int error = 0;
    int32_t step = QN_STEP_NONE;
    bool changed = false;
    bool lease_held = false;
    // The name led to another file when the call ended.
    bool name_replaced = false;
    bool verify_done = false;
    int32_t verify_result = QN_VERIFY_NOT_DONE;
    bool verify_direct = false;
};

void fail(call_outcome *out, int32_t result, int32_t step, int error)
{
    out->result = result;
    out->step = step;
    out->error = error;
}

// A missing file keeps the old answer when deletion was asked (the deletion
// would not have found it either); anything else that cannot be opened is
// left exactly as it is.
void open_failure(target_open outcome, int error, bool delete_after, call_outcome *out)
{
    fail(out,
         outcome == target_open::missing && delete_after ? QN_PURGE_DELETE_NOT_FOUND
                                                          : QN_PURGE_OPEN_FAILED,
         QN_STEP_OPEN, error);
}

int32_t step_of(int32_t pass_result)
{
    switch (pass_result) {
    case QN_PURGE_FLUSH_FAILED:
        return QN_STEP_FLUSH;
    case QN_PURGE_CHANGED:
        return QN_STEP_WATCH;
    default:
        return QN_STEP_WRITE;
    }
}

int32_t verify_result_of(const read_back_outcome &read_back)
{
    switch (read_back.result) {
    case read_back_result::matched:
        return QN_VERIFY_MATCHED;
    case read_back_result::differed:
        return QN_VERIFY_DIFFERED;
    case read_back_result::failed:
        break;
    }
    return QN_VERIFY_READ_FAILED;
}

// After the passes: the watch's last look (the descriptor, then the name),
// the read-back's verdict (a change by another program explains a
// difference, so the watch speaks first), and the deletion only when nobody
// else changed the file and the read-back, if made, matched. A call without
// passes has no watch and only deletes.
void finish(purge_target *target, change_watch *watch, int32_t passes_result, int passes_error,
            const read_back_outcome *read_back, bool delete_after, call_outcome *out)
{
    if (passes_result != QN_PURGE_OK) {
        fail(out, passes_result, step_of(passes_result), passes_error);
    } else if (watch != nullptr && !watch->left_as_written()) {
        if (watch->changed())
            fail(out, QN_PURGE_CHANGED, QN_STEP_WATCH, 0);
        else
            fail(out, QN_PURGE_WRITE_FAILED, QN_STEP_WATCH, errno);
    } else if (watch != nullptr) {
        struct stat now;
        if (sys.fstatat(target->folder_fd, target->name, &now, AT_SYMLINK_NOFOLLOW) != 0) {
            int error = errno;
            // Gone meanwhile: the deletion's old answer when it was asked;
            // a kept file whose name another program removed has changed.
            if (delete_after)
                fail(out, delete_target(*target, &error), QN_STEP_DELETE, error);
            else
                fail(out, QN_PURGE_CHANGED, QN_STEP_WATCH, 0);
        } else if (!watch->name_unchanged(now)) {
            out->name_replaced = now.st_dev != target->device || now.st_ino != target->inode;
            fail(out, QN_PURGE_CHANGED, QN_STEP_WATCH, 0);
        }
    }
    if (read_back != nullptr) {
        out->verify_done = true;
        out->verify_result = verify_result_of(*read_back);
        out->verify_direct = read_back->direct;
        if (out->result == QN_PURGE_OK && read_back->result != read_back_result::matched)
            fail(out, QN_PURGE_NOT_VERIFIED, QN_STEP_VERIFY, read_back->error);
    }
    if (out->result == QN_PURGE_OK && delete_after) {
        int error = 0;
        int32_t deleted = delete_target(*target, &error);
        if (deleted != QN_PURGE_OK)
            fail(out, deleted, QN_STEP_DELETE, error);
    }
    if (watch != nullptr) {
        out->changed = out->result == QN_PURGE_CHANGED;
        out->lease_held = watch->lease_held_throughout();
    }
    close_target(target);
}

// The older exports keep their codes: a changed file was a pass that did not
// hold (a name that now leads to another file was, when deleting, a failed
// deletion, as it always was).
int32_t old_code(const call_outcome &out, bool delete_after)
{
    if (out.result != QN_PURGE_CHANGED)
        return out.result;
    return out.name_replaced && delete_after ? QN_PURGE_DELETE_FAILED : QN_PURGE_WRITE_FAILED;
}

void purge_with_type(const char *path, int32_t purge_type, int32_t repetitions,
                     int32_t delete_after, int32_t purge_slack, int32_t cluster_size,
                     qn_progress_fn progress, void *context, bool verify, call_outcome *out)
{
    if (empty_path(path))
        return fail(out, QN_PURGE_EMPTY_PATH, QN_STEP_ARGUMENTS, 0);
    if (purge_type < 0 || purge_type > 2)
        return fail(out, QN_PURGE_BAD_TYPE, QN_STEP_ARGUMENTS, 0);
    bool deleting = delete_after != 0;
    if (repetitions <= 0 && !deleting)
        return;

    seed_source source = clock_seeded_source(path);
    purge_target target;
    int error = 0;
    target_use use = target_use::delete_only;
    if (repetitions > 0)
        use = verify ? target_use::overwrite_and_read : target_use::overwrite;
    target_open opened = open_target(path, use, &target, &error);
    if (opened != target_open::opened)
        return open_failure(opened, error, deleting, out);

    const pass_sequence &sequence = purge_types[purge_type];
    pass_progress tracker;
    tracker.callback = progress;
    tracker.context = context;
    tracker.passes_left = repetitions > 0 ? int64_t{repetitions} * sequence.length : 0;

    std::optional<change_watch> watch;
    if (repetitions > 0)
        watch.emplace(target.fd, target.opened);
    int32_t result = QN_PURGE_OK;
    int pass_error = 0;
    int32_t last_fill = 0;
    int64_t last_length = 0;
    for (int32_t rep = 0; rep < repetitions && result == QN_PURGE_OK; ++rep) {
        for (int32_t i = 0; i < sequence.length && result == QN_PURGE_OK; ++i) {
            last_fill = sequence.fills[i];
            if (last_fill == random_fill)
                last_fill = draw_grouped_fill(source);
            result = overwrite_pass(target.fd, last_fill, purge_slack != 0, cluster_size,
                                    &tracker, &*watch, &last_length);
            pass_error = errno;
            --tracker.passes_left;
        }
    }
    std::optional<read_back_outcome> read_back;
    if (verify && repetitions > 0 && result == QN_PURGE_OK)
        read_back = read_back_pass(target.fd, last_fill, last_length);
    finish(&target, watch ? &*watch : nullptr, result, pass_error, read_back ? &*read_back : nullptr,
           deleting, out);
}

void fill_report(const call_outcome &out, qn_purge_report *report)
{
    if (report == nullptr || report->size < sizeof report->size)
        return;
    qn_purge_report full{};
    // Whole fields only: every field is four bytes wide.
    full.size = static_cast<uint32_t>(std::min<size_t>(report->size, sizeof full) & ~size_t{3});
    full.result = out.result;
    full.system_error = out.error;
    full.failed_step = out.step;
    full.changed = out.changed ? 1 : 0;
    full.lease_held = out.lease_held ? 1 : 0;
    full.verify = out.verify_done ? 1 : 0;
    full.verify_result = out.verify_result;
    full.verify_direct = out.verify_direct ? 1 : 0;
    std::memcpy(report, &full, full.size);
}

// The read-back is asked for through the report, by a caller whose report
// reaches that far.
bool verify_asked(const qn_purge_report *report)
{
    return report != nullptr &&
           report->size >= offsetof(qn_purge_report, verify) + sizeof report->verify &&
           report->verify != 0;
}

}  // namespace

}  // namespace purgelib

using namespace purgelib;

extern "C" int32_t qn_purge_file_ex(const char *path, int32_t purge_type, int32_t repetitions,
                                    int32_t delete_after, int32_t purge_slack,
                                    int32_t cluster_size, qn_progress_fn progress, void *context,
                                    struct qn_purge_report *report)
{
    call_outcome out;
    purge_with_type(path, purge_type, repetitions, delete_after, purge_slack, cluster_size, progress,
                    context, verify_asked(report), &out);
    fill_report(out, report);
    return out.result;
}

extern "C" int32_t qn_purge_file_progress(const char *path, int32_t purge_type,
                                          int32_t repetitions, int32_t delete_after,
                                          int32_t purge_slack, int32_t cluster_size,
                                          qn_progress_fn progress, void *context)
{
    call_outcome out;
    purge_with_type(path, purge_type, repetitions, delete_after, purge_slack, cluster_size, progress,
                    context, false, &out);
    return old_code(out, delete_after != 0);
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

    call_outcome out;
    uint32_t code = static_cast<uint32_t>(pass_code);
    purge_target target;
    int error = 0;
    target_open opened = open_target(
        path, code != 0 ? target_use::overwrite : target_use::delete_only, &target, &error);
    if (opened != target_open::opened) {
        open_failure(opened, error, true, &out);
        return out.result;
    }

    std::optional<change_watch> watch;
    int32_t result = QN_PURGE_OK;
    if (code != 0) {
        watch.emplace(target.fd, target.opened);
        seed_source source = clock_seeded_source(path);
        for (int i = 0; i < 16; ++i)
            source.draw();
        uint32_t random_passes = code <= 99 ? code : 1;
        for (uint32_t i = 0; i < random_passes && result == QN_PURGE_OK; ++i)
            result = overwrite_pass(target.fd, draw_single_fill(source), purge_slack != 0,
                                    cluster_size, nullptr, &*watch);
        if (code >= 100 && code <= 999) {
            for (int32_t fill : bit_patterns) {
                if (result != QN_PURGE_OK)
                    break;
                result = overwrite_pass(target.fd, fill, purge_slack != 0, cluster_size, nullptr,
                                        &*watch);
            }
        }
    }
    finish(&target, watch ? &*watch : nullptr, result, errno, nullptr, true, &out);
    return old_code(out, true);
}
