#include "run/reader_table.h"

#include "readers/avs_field/avs_field.h"
#include "readers/ucd_ascii/ucd_ascii.h"
#include "readers/ucd_binary/ucd_binary_reader.h"

namespace morv {

std::unique_ptr<Reader> make_reader(const FilterParam& param) {
  if (param.make_reader != nullptr) return param.make_reader(param);
  // A field or geometry file makes the data set a structured grid.
  if (param.struct_grid != 0) return make_avs_field_reader(param);
  if (!param.ucd_inp.empty()) return make_ucd_ascii_reader(param);
  return make_ucd_binary_reader(param);
}

}  // namespace morv
