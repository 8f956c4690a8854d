// The texts that io/ writes to the error log. They make the error log's
// format, which users' scripts and the tests read, so they stay byte for
// byte as they are.
#pragma once

namespace morv {

// Files that can not be opened, written or read to their end.
inline constexpr char kFileOpenError[] = "can not open %s: %s.\n";
inline constexpr char kFileWriteError[] = "can not write %s: %s.\n";
// A file that can not be opened, where the line gives no reason.
inline constexpr char kOpenError[] = "can not open %s.\n";
inline constexpr char kShortFileError[] = "can not read %s: the file ends before %s.\n";

// Text lines a line reader rejects.
inline constexpr char kLineNulError[] = "can not read %s: line %lld holds a NUL byte.\n";
inline constexpr char kLineLengthError[] = "can not read %s: line %lld is longer than %zu bytes.\n";

// A failed allocation, and the names it gives io/'s own buffers.
inline constexpr char kAllocationError[] = "can not allocate memory(%s).\n";
inline constexpr char kReadBufferAllocation[] = "read buffer";
inline constexpr char kTextLinesAllocation[] = "text lines";
inline constexpr char kLineCheckAllocation[] = "line check";

}  // namespace morv
