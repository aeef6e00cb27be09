// The engine's result codes as the program reads them, named in this one
// place. The values are those of the engine's interface (purgelib.h); when
// that header names them itself, only the right-hand sides here change.
#pragma once

namespace EngineResult {

inline constexpr int Success = 0;
inline constexpr int EmptyPath = -1;
inline constexpr int OpenFailed = -2;        // cannot be opened for writing, or not a regular file
inline constexpr int WriteFailed = -3;
inline constexpr int DeleteNotFound = -4;
inline constexpr int DeleteDenied = -5;      // access denied or busy
inline constexpr int DeleteFailed = -6;
inline constexpr int FlushFailed = -7;
inline constexpr int BadPurgeType = -8;

} // namespace EngineResult
