// STL surfaces, ASCII and binary.
#pragma once

#include "mesh/conversion_state.h"

int stl_ascii_read_geom(FilterContext& ctx);
int stl_bin_read_geom(FilterContext& ctx);
// Turns the facets read into a triangle mesh, one node per facet corner.
int setup_stl_geom(FilterContext& ctx);
