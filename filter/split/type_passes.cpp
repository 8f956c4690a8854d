#include "split/type_passes.h"

#include <string>

#include "io/filter_message.h"
#include "mesh/element_types.h"
#include "writers/output_names.h"

bool split_is_asked(const FilterParam& param) {
  return param.mult_element_type == 1 && param.make_reader == nullptr && param.struct_grid == 0;
}

bool split_is_needed(const FilterParam& param, const Mesh& mesh) {
  if (param.make_reader != nullptr || mesh.struct_grid != 0 || mesh.mult_element_type != 1) return false;
  filter_message(kRunLog,
                 "|||| the elements are of several types: the mesh is split by element type as with "
                 "multi_element_type = 1.\n");
  return true;
}

FilterParam type_pass_param(const FilterParam& param, int32_t type) {
  FilterParam pass = param;
  const std::string prefix = element_type_prefix(element_code_of_type_index(type), param.out_prefix);
  pass.in_dir = param.out_dir;
  pass.in_prefix = prefix;
  pass.out_prefix = prefix;
  pass.ucd_inp.clear();
  pass.nodesearch = 0;
  pass.mult_element_type = 1;
  pass.temporary_input = 1;
  return pass;
}
