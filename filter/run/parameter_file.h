// The parameter file: key = value lines read into the parameter record.
#pragma once

#include <cstdio>

#include "mesh/parameters.h"

// Reads the parameter file into `param` and reports every setting to the
// run log. Returns 0, or 255 after its message.
[[nodiscard]] int read_filter_param(const char* path, FilterParam& param);

// Every key with its alias, default and meaning, a line each.
void write_key_table(FILE* out);
