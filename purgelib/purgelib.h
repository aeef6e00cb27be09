/*
 * purgelib: the overwrite engine of Quillon, behind a plain C interface.
 *
 * Callers hand in zero-terminated paths in the file system's own bytes and
 * 32-bit integers, and get 32-bit result codes (or a double for the
 * randomness measures) back. Nothing allocated crosses this boundary and no
 * state survives a call.
 *
 * The engine is reentrant: every call keeps its own blocks and generator
 * state and shares nothing mutable with other calls, so calls on different
 * files may run on different threads at the same time, each with exactly
 * the results, bytes and order within its file that it has alone. Calls on
 * the same file at the same time are the caller's to avoid.
 *
 * The result codes are named below once; the exports still return plain
 * int32_t (or double), whose values the names stand for.
 */
#ifndef PURGELIB_H
#define PURGELIB_H

#include <stdint.h>

#if defined(__GNUC__)
#define PURGELIB_API __attribute__((visibility("default")))
#else
#define PURGELIB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of qn_purge_file, qn_purge_file_progress, qn_purge_file_ex and
 * purge_file. */
enum qn_purge_result {
    QN_PURGE_OK = 0,
    QN_PURGE_EMPTY_PATH = -1,
    /* The file cannot be opened for writing, or is not a regular file. */
    QN_PURGE_OPEN_FAILED = -2,
    QN_PURGE_WRITE_FAILED = -3,
    /* Deletion failed: the file or its folder was not found. */
    QN_PURGE_DELETE_NOT_FOUND = -4,
    /* Deletion failed: access denied, busy, or a read-only file system. */
    QN_PURGE_DELETE_DENIED = -5,
    /* Deletion failed for any other reason. */
    QN_PURGE_DELETE_FAILED = -6,
    /* Forcing a written block out to the disk failed. */
    QN_PURGE_FLUSH_FAILED = -7,
    QN_PURGE_BAD_TYPE = -8,
    /* Another program changed the file while it was purged (its size, its
     * times or what its name leads to), or opened it for writing; the file
     * was not deleted. Only qn_purge_file_ex returns it: the older calls give
     * QN_PURGE_WRITE_FAILED for the same outcome. */
    QN_PURGE_CHANGED = -9,
    /* The last pass, read back from the device, differs from what it wrote,
     * or could not be read back; the file was not deleted. Only
     * qn_purge_file_ex returns it, and only when its report asked for the
     * read-back (see `verify` in struct qn_purge_report). */
    QN_PURGE_NOT_VERIFIED = -10
};

/* The step of a purge call that failed, as qn_purge_file_ex reports it. */
enum qn_purge_step {
    QN_STEP_NONE = 0,
    /* An empty path or a purge type out of range. */
    QN_STEP_ARGUMENTS = 1,
    /* Looking at the name, opening the folder or the file, or checking that
     * it is a regular file. */
    QN_STEP_OPEN = 2,
    /* A write, or reading the file's length at the start of a pass. */
    QN_STEP_WRITE = 3,
    QN_STEP_FLUSH = 4,
    /* The watch for other writers found a change (QN_PURGE_CHANGED), or the
     * file's state after the last pass could not be read. */
    QN_STEP_WATCH = 5,
    QN_STEP_DELETE = 6,
    /* Reading the last pass back (QN_PURGE_NOT_VERIFIED). */
    QN_STEP_VERIFY = 7
};

/* What the read-back of the last pass found, as qn_purge_file_ex reports
 * it in `verify_result`. */
enum qn_verify_result {
    /* Not asked for, or not reached: a pass failed first. */
    QN_VERIFY_NOT_DONE = 0,
    QN_VERIFY_MATCHED = 1,
    /* A byte differs, or the file ends early. */
    QN_VERIFY_DIFFERED = 2,
    /* The read failed (`system_error` says why; EACCES for a file that its
     * owner may write but not read). */
    QN_VERIFY_READ_FAILED = 3
};

/* What one purge call did, for callers that want more than the code.
 *
 * Versioned by size: the caller sets `size` to sizeof(struct qn_purge_report)
 * as its header declares it. The engine fills in only the fields that lie
 * wholly within that size, and sets `size` to the number of bytes it filled
 * in, so that a caller built against a later header (with fields added at
 * the end) sees which fields an earlier engine left alone. Fields are only
 * ever added at the end; none is removed or moved. A size below 4 makes the
 * engine write nothing at all. */
struct qn_purge_report {
    uint32_t size;
    /* The call's return value. */
    int32_t result;
    /* errno of the system call behind the failure, or 0: nothing failed, or
     * the engine refused by its own rule (not a regular file, a name that
     * now leads to another file, a change by another program). */
    int32_t system_error;
    /* enum qn_purge_step: where the failure happened, QN_STEP_NONE if none. */
    int32_t failed_step;
    /* Nonzero when another program changed the file during the purge
     * (result QN_PURGE_CHANGED). */
    int32_t changed;
    /* Nonzero when the engine held a write lease on the file from its
     * opening through the last pass, so that any other program opening it
     * for writing (or truncating it) would have been seen. Without it only
     * the file's size, times and name were compared. */
    int32_t lease_held;
    /* In: nonzero asks the engine, once every pass succeeded, to read the
     * last pass back from the device (not from the page cache) and compare
     * it with what the pass wrote; a file whose read-back differs or fails
     * is then not deleted and the call returns QN_PURGE_NOT_VERIFIED.
     * The caller sets it before the call, with `size` covering it.
     * Out: nonzero when the read-back was made. An engine that returns a
     * `size` ending before this field did not look at it. */
    int32_t verify;
    /* enum qn_verify_result. */
    int32_t verify_result;
    /* Nonzero when the read-back bypassed the page cache with O_DIRECT;
     * zero when the file system refused it and the file's cached pages were
     * dropped (after a flush) before a plain read. */
    int32_t verify_direct;
};

/* compare_files returns the offset of the first difference (0 or more), or
 * one of these. */
enum qn_compare_result {
    QN_COMPARE_IDENTICAL = -1,
    QN_COMPARE_FIRST_OPEN_FAILED = -11,
    QN_COMPARE_SECOND_OPEN_FAILED = -12,
    QN_COMPARE_FIRST_READ_FAILED = -21,
    QN_COMPARE_SECOND_READ_FAILED = -22,
    QN_COMPARE_FIRST_EMPTY = -31,
    QN_COMPARE_SECOND_EMPTY = -32
};

/* Results of selected_byte_frequencies. */
enum qn_frequency_result {
    QN_FREQUENCY_OK = 0,
    QN_FREQUENCY_OPEN_FAILED = -1,
    QN_FREQUENCY_READ_FAILED = -2
};

/* num_different_bytes returns the count (1 to 256), 0 for a negative length
 * or no data, or this. */
enum qn_distinct_result {
    QN_DISTINCT_EMPTY = -1
};

/* randomness_measure and file_randomness return a measure (0 or more) or one
 * of these, as a double. */
enum qn_randomness_result {
    QN_RANDOMNESS_OPEN_FAILED = -11,
    QN_RANDOMNESS_READ_FAILED = -12,
    /* No memory for the pair table, or a buffer of fewer than two bytes. */
    QN_RANDOMNESS_NO_MEMORY = -13,
    QN_RANDOMNESS_EMPTY = -14,
    QN_RANDOMNESS_TOO_SHORT = -15,
    QN_RANDOMNESS_NO_TABLE = -16,
    QN_RANDOMNESS_ZERO_DEVIATION = -17
};

/* Results of new_file_creatable; new_filepath_extension returns the number
 * found (1 to 999) or QN_EXTENSION_NONE. */
enum qn_probe_result {
    QN_PROBE_CREATABLE = 1,
    QN_PROBE_EXISTS = 0,
    QN_PROBE_FAILED = -1
};

enum qn_extension_result {
    QN_EXTENSION_NONE = 0
};

/* Called after every block that has been written and forced to the disk. */
typedef void (*qn_progress_fn)(int64_t bytes_done, int64_t bytes_total, void *context);

/* purge_type: 0 random bytes, 1 four bit patterns, 2 patterns plus random.
 *
 * The file is opened once per call: the folder part of `path` is followed as
 * given (so a file in a folder the caller holds open as descriptor N may be
 * named "/proc/self/fd/N/name"), the last component never, and only a regular
 * file is taken. Every pass writes through that one descriptor. When a pass
 * fails, the file stays and the pass's code is the result; otherwise, when
 * asked, the name is deleted through the folder it was opened in, and only
 * while it still refers to the overwritten file. A missing file gives
 * QN_PURGE_DELETE_NOT_FOUND when deletion was asked.
 *
 * A file that another program changes while it is purged (it grows or
 * shrinks, its times or its name change after the last pass, or, where the
 * kernel grants the engine a write lease, another program opens it for
 * writing or truncates it) is not deleted, and no further pass is written;
 * these calls then return QN_PURGE_WRITE_FAILED, qn_purge_file_ex returns
 * QN_PURGE_CHANGED. */
PURGELIB_API int32_t qn_purge_file(const char *path, int32_t purge_type, int32_t repetitions,
                                   int32_t delete_after, int32_t purge_slack, int32_t cluster_size);

PURGELIB_API int32_t qn_purge_file_progress(const char *path, int32_t purge_type,
                                            int32_t repetitions, int32_t delete_after,
                                            int32_t purge_slack, int32_t cluster_size,
                                            qn_progress_fn progress, void *context);

/* qn_purge_file_progress that also tells why it failed: `report` (may be
 * null) receives the result, the system error and the step that failed (see
 * struct qn_purge_report). It returns the same codes as
 * qn_purge_file_progress, and in addition QN_PURGE_CHANGED, and
 * QN_PURGE_NOT_VERIFIED when the report asked for the read-back. With the
 * read-back asked for, the file is opened for reading and writing (a file
 * its owner may only write is opened for writing, overwritten, and then
 * fails the read-back). */
PURGELIB_API int32_t qn_purge_file_ex(const char *path, int32_t purge_type, int32_t repetitions,
                                      int32_t delete_after, int32_t purge_slack,
                                      int32_t cluster_size, qn_progress_fn progress, void *context,
                                      struct qn_purge_report *report);

/* Older single-code form; always asks for deletion, which, as above, follows
 * only when every pass succeeded. */
PURGELIB_API int32_t purge_file(const char *path, int32_t pass_code, int32_t purge_slack,
                                int32_t cluster_size);

PURGELIB_API int32_t compare_files(const char *first_path, const char *second_path);
PURGELIB_API int32_t selected_byte_frequencies(const char *path, int32_t *value1, int32_t *value2,
                                               int32_t *value3, int32_t *value4);
PURGELIB_API int32_t num_different_bytes(const unsigned char *data, int32_t length);
PURGELIB_API double randomness_measure(const unsigned char *data, int32_t length,
                                       int32_t min_length);
PURGELIB_API double file_randomness(const char *path, int32_t min_length);

PURGELIB_API int32_t new_file_creatable(const char *path);
PURGELIB_API int32_t new_filepath_extension(const char *path);

/* The engine's version as major * 10000 + minor * 100 + patch (2.3.0 gives
 * 20300), so that a record of a purge can name the engine that did it. */
PURGELIB_API int32_t qn_engine_version(void);

#ifdef __cplusplus
}
#endif

#endif
