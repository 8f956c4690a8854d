/*
 * Reads one sub-volume's geometry and values through the spans the output set gives, and hands the
 * values out in a single order however the files hold them. value_layout comes first: its result
 * tells read_subvolume how many values to read per node and whether to reorder them.
 */
#include "readback/subvolume_data.h"

#include "io/filter_message.h"

namespace morv {

bool value_layout(const OutputSet& set, bool every_kind_node_major, ValueLayout& layout) {
  if (!values_per_node(set, layout.per_node)) return false;
  layout.node_major = set.layout->node_major_values() &&
                      (layout.per_node < set.index.nkinds || every_kind_node_major);
  return true;
}

bool check_connectivity(const OutputSet& set, int32_t s, const std::vector<uint32_t>& connect) {
  const uint32_t nodes = static_cast<uint32_t>(set.index.mesh.nodes[s]);
  for (size_t i = 0; i < connect.size(); ++i) {
    if (connect[i] < nodes) continue;
    filter_message(kErrorLog, "%s: connectivity entry %zu of sub-volume %d is %u, not below its %u nodes.\n",
                   set.names.path(connect_span(set, s).name).c_str(), i, s + 1, connect[i], nodes);
    return false;
  }
  return true;
}

bool read_subvolume(const OutputSet& set, int32_t s, int32_t step, const ValueLayout& layout,
                    SubVolumeData& data) {
  // The chain stops at the first failure, so `data` may then be partly filled. The connectivity is
  // checked before any values are read.
  if (!read_span(set, coord_span(set, s), "the coordinates", data.coords) ||
      !read_span(set, connect_span(set, s), "the connectivity", data.connect) ||
      !check_connectivity(set, s, data.connect))
    return false;
  // Geometry only: `data.values` keeps whatever it held before the call.
  if (layout.per_node == 0) return true;
  std::vector<float> values;
  if (!read_span(set, value_span(set, step, s, layout.per_node), "the values", values)) return false;
  if (!layout.node_major) {
    data.values = std::move(values);
    return true;
  }
  const size_t nodes = static_cast<size_t>(set.index.mesh.nodes[s]);
  const size_t per_node = static_cast<size_t>(layout.per_node);
  data.values.resize(values.size());
  // Transposes to value after value. With 2 nodes of 3 values, value 0 of node 1 moves from file
  // entry 1 * 3 + 0 = 3 to entry 0 * 2 + 1 = 1.
  for (size_t i = 0; i < nodes; ++i) {
    for (size_t j = 0; j < per_node; ++j) data.values[j * nodes + i] = values[i * per_node + j];
  }
  return true;
}

}  // namespace morv
