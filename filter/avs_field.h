// AVS field data sets: the description file, the grid coordinates and the
// values per step.
#pragma once

#include "conversion_state.h"

int read_filter_fld(FilterContext& ctx);
int read_struct_grid(FilterContext& ctx, int numpe, int mype);
int read_fld_coords(FilterContext& ctx);
int read_geom_file(FilterContext& ctx);
int read_fld_values(FilterContext& ctx, int s);
int read_step_file_values(FilterContext& ctx, int step);
