// A small data set converted by the real morv_filter, for the tests of the
// tools that read output sets.
#pragma once

#include <string>
#include <vector>

#include "test_support.h"

// Writes an AVS UCD binary data set into `dir`: a box of 2 × 2 × 2 unit
// cubes of five tetrahedra each (27 nodes, 40 elements), with the node
// variable p and the element variable e in steps 0 and 1. Converts it at
// depth 1 into dir/out under the prefix "run"; `extra` holds further
// parameter lines (file_type, ...), which win over these.
RunResult convert_tetra_box(const TempDir& dir, const std::vector<std::string>& extra);
