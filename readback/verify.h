// Checks an output set against its index file.
#pragma once

#include <cstdio>

#include "readback/output_set.h"

// Checks that the index is complete and consistent (its totals, the
// sub-volume boxes inside the bounding box, the group count), that every
// file of its layout is there with the size its counts imply, that every
// connectivity entry lies below its sub-volume's node count, and that the
// descriptors are the ones the index implies. Each problem is a line on
// standard error; the outcome is the last line on `out`. 0 when
// everything holds, 1 otherwise.
int verify_output_set(FILE* out, const OutputSet& set);
