#include "run/filter_main.h"

#include <cstdio>

#include "mesh/conversion_state.h"
#include "run/filter_convert.h"
#include "run/parameter_file.h"
#include "io/filter_message.h"

int filter_main(int argc, char** argv) {
  FilterContext ctx;
  ctx.m_block = 0;
  if (argc != 2) {
    std::fprintf(stderr, "usage:%s [paramfile].\n", argv[0]);
    return -1;
  }
  if (read_filter_param(argv[1], ctx.Fparam) != 0) {
    filter_message(kErrorLog, "read_filter_param error.\n");
    return -1;
  }
  ctx.byte_order = 0;
  filter_message(kRunLog, "#### %s endian\n", "Little");

  switch (ctx.Fparam.input_format) {
    case 0:
    case 2:
    case 3:
      return filter_convert(ctx);
    default:
      filter_message(kErrorLog, "input format %d (%s) is not supported yet.\n",
                     ctx.Fparam.input_format,
                     ctx.Fparam.input_format == 4   ? "PLOT3D"
                     : ctx.Fparam.input_format == 5 ? "VTK"
                                                    : "unknown");
      return 0;
  }
}
