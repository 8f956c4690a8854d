// The conversion driver: reads the mesh, decomposes it into sub-volumes,
// writes the geometry and converts every time step.
#pragma once

struct FilterContext;

// Always returns 0; a failure is reported by its line in the error log.
int filter_convert(FilterContext& ctx);
