/*
 * Logs the context's input format as unsupported and returns 0, converting nothing.
 */
#include "filter_convert.h"

#include "conversion_state.h"
#include "filter_message.h"

int filter_convert(FilterContext& ctx) {
  filter_message(kErrorLog, "input format %d is not supported yet.\n", ctx.Fparam.input_format);
  return 0;
}
