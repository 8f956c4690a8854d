/*
 * Resets a pass by assigning a default-constructed ConversionState, which leaves FilterContext's
 * own members alone.
 */
#include "mesh/conversion_state.h"

void reset_state(FilterContext& ctx) { static_cast<ConversionState&>(ctx) = ConversionState(); }
