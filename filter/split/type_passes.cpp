/*
 * Decides whether a mesh is split by element type and, after the split, runs one conversion per
 * type found, each on a copy of the run's parameters in which the split's output directory and
 * prefix have become the input.
 */
#include "split/type_passes.h"

#include <string>

#include "io/filter_message.h"
#include "mesh/element_types.h"
#include "readers/ucd_binary/ucd_binary_reader.h"
#include "split/log_texts.h"
#include "writers/output_names.h"

namespace morv {

bool split_is_asked(const FilterParam& param) { return param.mult_element_type == 1; }

bool split_is_needed(const Mesh& mesh) {
  if (mesh.struct_grid != 0 || mesh.mult_element_type != 1) return false;
  filter_message(kRunLog, kMixedTypesNotice);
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

bool run_type_passes(const FilterParam& param, const std::array<int64_t, 16>& types,
                     const std::function<bool(const Pass& pass)>& convert) {
  for (int32_t t = 0; t < static_cast<int32_t>(types.size()); ++t) {
    if (types[t] == 0) {
      filter_message(kRunLog, kAbsentTypeReport, t, static_cast<long long>(types[t]));
      continue;
    }
    // The parameters and the reader end with this turn of the loop, and the reader serves as both
    // sources of the Pass, so convert has to be done with it when it returns.
    const FilterParam pass_param = type_pass_param(param, t);
    UcdBinaryReader reader(pass_param);
    if (!convert(Pass{reader, reader, element_code_of_type_index(t), types[t]})) return false;
  }
  return true;
}

}  // namespace morv
