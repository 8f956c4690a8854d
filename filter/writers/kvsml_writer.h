// KVSML descriptors: one small XML file per sub-volume and step that names
// the sub-volume's coordinate, connectivity and value files.
#pragma once

#include <cstdint>

#include "writers/pass_output.h"

// Writes the descriptor of sub-volume `number` (from 1) of `nvolumes` at
// `step`. 0, or 255 after "can not open %s.\n".
[[nodiscard]] int write_kvsml_xmls(const PassOutput& out, int32_t step, int32_t number, int32_t nvolumes,
                     int64_t ncells, int64_t nnodes);
