// The entry point of morv_inspect: a sub-command and its options.
#pragma once

namespace morv {

// Exit statuses: 0 success; 1 a failed check, an incomplete or damaged
// output set or a failed export or render; 255 a wrong command line.
const int kInspectFailed = 1;
const int kInspectUsageError = 255;

[[nodiscard]] int readback_main(int argc, char** argv);

}  // namespace morv
