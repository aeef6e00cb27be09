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

/* Results of qn_purge_file, qn_purge_file_progress and purge_file. */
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
    QN_PURGE_BAD_TYPE = -8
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
 * QN_PURGE_DELETE_NOT_FOUND when deletion was asked. */
PURGELIB_API int32_t qn_purge_file(const char *path, int32_t purge_type, int32_t repetitions,
                                   int32_t delete_after, int32_t purge_slack, int32_t cluster_size);

PURGELIB_API int32_t qn_purge_file_progress(const char *path, int32_t purge_type,
                                            int32_t repetitions, int32_t delete_after,
                                            int32_t purge_slack, int32_t cluster_size,
                                            qn_progress_fn progress, void *context);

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

#ifdef __cplusplus
}
#endif

#endif
