// The texts that readers/ itself writes to the error log. They make the
// error log's format, which users' scripts and the tests read, so they stay
// byte for byte as they are.
#pragma once

namespace morv {

// The abort line of reader_error: its text, line number and source name.
inline constexpr char kReaderAbortError[] = " ##!! Error: %s. !!## | Aborting at line %d in %s.\n";

}  // namespace morv
