// The parameter file: key = value lines read into the parameter record.
#pragma once

#include <cstdio>

#include "mesh/parameters.h"

namespace morv {

// What became of reading the parameter file.
enum class ParamFileStatus {
  kRead,
  kCannotOpen,  // said on standard error alone: no log is made for it
  kBad,         // its lines are in the error log
};

// Reads the parameter file into `param` and reports every setting to the
// run log.
[[nodiscard]] ParamFileStatus read_filter_param(const char* path, FilterParam& param);

// Every key with its alias, default and meaning, a line each.
void write_key_table(FILE* out);

}  // namespace morv
