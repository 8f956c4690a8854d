// AVS UCD ASCII: the step-list file and the classic single-step file.
#pragma once

#include <cstdint>

#include "conversion_state.h"

int read_ucd_inp_file(FilterContext& ctx);
int find_ucd_inp_step(FilterContext& ctx, int32_t step);
int read_ucd_ascii_geom(FilterContext& ctx);
int skip_ucd_ascii_geom(FilterContext& ctx);
// `step` -1 establishes the variable layout without storing values.
int read_ucd_ascii_value(FilterContext& ctx, int32_t step);
