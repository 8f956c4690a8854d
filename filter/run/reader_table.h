// The reader of a run's data set.
#pragma once

#include <memory>

#include "mesh/parameters.h"
#include "readers/reader.h"

namespace morv {

// The reader of the data set the parameters name: that of the format key
// given (FilterParam::make_reader), else one of the AVS formats, chosen by
// the settings.
std::unique_ptr<Reader> make_reader(const FilterParam& param);

}  // namespace morv
