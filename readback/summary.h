// The index file of an output set as a report for people, or as JSON for
// scripts.
#pragma once

#include <cstdio>

#include "readback/output_set.h"

namespace morv {

// Mesh totals, layout, steps, the sub-volumes with their node and element
// counts (smallest, median, largest, empty ones) and balance, the bounding
// box, a histogram of elements per sub-volume and the value range of every
// step and kind.
void print_summary(FILE* out, const OutputSet& set);

// The same as one JSON object, with every sub-volume's counts.
void print_summary_json(FILE* out, const OutputSet& set);

}  // namespace morv
