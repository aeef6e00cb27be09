/*
 * purgelib: the overwrite engine of Quillon, behind a plain C interface.
 *
 * Callers hand in zero-terminated paths in the file system's own bytes and
 * 32-bit integers, and get 32-bit result codes (or a double for the
 * randomness measures) back. Nothing allocated crosses this boundary and no
 * state a caller can see survives a call. The engine keeps its block buffers
 * in static storage, so calls must not overlap: make them from one thread.
 *
 * Purge result codes: 0 success; -1 empty path; -2 the file cannot be opened
 * for writing or is not a regular file; -3 a write failed; -4/-5/-6 the
 * deletion failed (not found / access denied or busy / other); -7 forcing a
 * block to the disk failed; -8 unknown purge type.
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

/* Called after every block that has been written and forced to the disk. */
typedef void (*qn_progress_fn)(int64_t bytes_done, int64_t bytes_total, void *context);

/* purge_type: 0 random bytes, 1 four bit patterns, 2 patterns plus random. */
PURGELIB_API int32_t qn_purge_file(const char *path, int32_t purge_type, int32_t repetitions,
                                   int32_t delete_after, int32_t purge_slack, int32_t cluster_size);

PURGELIB_API int32_t qn_purge_file_progress(const char *path, int32_t purge_type,
                                            int32_t repetitions, int32_t delete_after,
                                            int32_t purge_slack, int32_t cluster_size,
                                            qn_progress_fn progress, void *context);

/* Older single-code form; always deletes the file at the end. */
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
