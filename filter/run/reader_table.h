// The table from input format to reader.
#pragma once

#include <memory>

#include "mesh/parameters.h"
#include "readers/reader.h"

// The reader of the data set the parameters name, or null when no reader
// takes them.
std::unique_ptr<Reader> make_reader(const FilterParam& param);
