// Checks an output set against its index file.
#pragma once

#include <cstdio>

#include "readback/output_set.h"

namespace morv {

// Checks that the index is complete and consistent (its totals, the
// sub-volume boxes inside the bounding box, the group count), that every
// file of its layout is there with the size its counts imply, that every
// connectivity entry lies below its sub-volume's node count, that the
// descriptors are the ones the index implies, and that the folder holds no
// file named like those of the set's prefix and layout that the index does
// not name. Each problem is a line on standard error; the outcome is the
// last line on `out`. 0 when everything holds, 1 otherwise.
int verify_output_set(FILE* out, const OutputSet& set);

}  // namespace morv
