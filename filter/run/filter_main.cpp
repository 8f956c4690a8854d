#include "run/filter_main.h"

#include <cstdio>

#include "io/filter_message.h"
#include "run/filter_convert.h"
#include "run/parameter_file.h"
#include "run/reader_table.h"

int filter_main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage:%s [paramfile].\n", argv[0]);
    return kUsageError;
  }
  FilterParam param;
  if (read_filter_param(argv[1], param) != 0) {
    filter_message(kErrorLog, "read_filter_param error.\n");
    return kUsageError;
  }
  filter_message(kRunLog, "#### %s endian\n", "Little");

  std::unique_ptr<Reader> reader = make_reader(param);
  if (reader == nullptr) {
    filter_message(kErrorLog, "input format %d (%s) is not supported yet.\n", param.input_format,
                   param.input_format == 4   ? "PLOT3D"
                   : param.input_format == 5 ? "VTK"
                                             : "unknown");
    return kConversionFailed;
  }
  if (!reader->prepare()) return kConversionFailed;
  for (int32_t block = 0; block < reader->block_count(); ++block) {
    reader->select_block(block);
    if (!filter_convert(param, *reader)) return kConversionFailed;
  }
  return 0;
}
