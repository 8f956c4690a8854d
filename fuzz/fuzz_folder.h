// The folder where a fuzz driver puts the files of an input, and the run
// log and the error log of the readers beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_data_set.h"

// The input folder of this process: <root>/in, with root made under TMPDIR
// (or /tmp) on the first call; FILTER_LOGFILE and FILTER_ERRFILE then name
// logs in the root, out of reach of the input's file names (the run log a
// link to /dev/null).
const std::string& fuzz_folder();

// Empties the input folder and the error log, then writes the files into
// the folder.
void put_fuzz_files(const std::vector<FuzzFile>& files);

// Bytes the error log holds since the last put_fuzz_files.
int64_t fuzz_error_log_bytes();
