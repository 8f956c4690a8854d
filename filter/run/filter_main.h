// The entry point of morv_filter: command line, parameter file, dispatch by
// input format.
#pragma once

namespace morv {

// Exit statuses: 0 a conversion that succeeded, kConversionFailed one that
// failed after the parameter file was read (its lines are in the error
// log), kUsageError a wrong command line or a bad parameter file.
const int kConversionFailed = 1;
const int kUsageError = 255;

[[nodiscard]] int filter_main(int argc, char** argv);

}  // namespace morv
