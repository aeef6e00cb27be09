// The engine's result codes as the program reads them, named in this one
// place after the engine's own names (purgelib.h), so that the program's
// code says what a code means and the engine alone says which number it is.
#pragma once

#include "purgelib.h"

namespace EngineResult {

inline constexpr int Success = QN_PURGE_OK;
inline constexpr int EmptyPath = QN_PURGE_EMPTY_PATH;
inline constexpr int OpenFailed = QN_PURGE_OPEN_FAILED;        // cannot be opened for writing, or not a regular file
inline constexpr int WriteFailed = QN_PURGE_WRITE_FAILED;
inline constexpr int DeleteNotFound = QN_PURGE_DELETE_NOT_FOUND;
inline constexpr int DeleteDenied = QN_PURGE_DELETE_DENIED;    // access denied or busy
inline constexpr int DeleteFailed = QN_PURGE_DELETE_FAILED;
inline constexpr int FlushFailed = QN_PURGE_FLUSH_FAILED;
inline constexpr int BadPurgeType = QN_PURGE_BAD_TYPE;
// Another program changed the file while it was purged; it was kept. Only
// the extended call gives it.
inline constexpr int ChangedDuringPurge = QN_PURGE_CHANGED;
// The last pass, read back from the device, was not what it wrote (or could
// not be read back); the file was kept. Only the extended call gives it, and
// only when asked to read back.
inline constexpr int NotVerified = QN_PURGE_NOT_VERIFIED;

} // namespace EngineResult
