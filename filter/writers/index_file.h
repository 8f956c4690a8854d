// The sub-volume index file.
#pragma once

#include "writers/pass_output.h"

// Creates the index file and writes the mesh totals, the layout, the step
// range and the counts and box of every sub-volume. 0, or 255 after its
// message.
int write_qvi(const PassOutput& out, const float min[3], const float max[3]);

// Appends the minimum and maximum of every kind in every step. 0 or 255.
int write_qvi_value(const PassOutput& out);
