// The entry point of morv_filter: command line, parameter file, dispatch by
// input format.
#pragma once

// Returns the process exit status: -1 for a wrong command line or a bad
// parameter file, otherwise the status of the conversion (failures of a
// conversion are reported in the error log).
[[nodiscard]] int filter_main(int argc, char** argv);
