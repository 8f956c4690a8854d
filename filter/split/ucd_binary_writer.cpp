// The single-type subset of a mesh with the values of one step, written as
// an AVS UCD binary file without record markers: node layout 1, node ids
// 1..n, all kinds as node data of datatype 1 and no element data.
#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "io/allocation.h"
#include "io/binary_file.h"
#include "mesh/connectivity.h"
#include "io/filter_message.h"
#include "split/ucd_binary_writer.h"
#include "writers/output_names.h"

namespace {

// Gathers small values into large writes.
class BlockWriter {
 public:
  explicit BlockWriter(BinaryWriter& out) : out_(out), block_(new char[kBlockBytes]) {}
  template <class T>
  bool put(const T& value) {
    return put_bytes(&value, sizeof value);
  }
  bool put_bytes(const void* data, size_t bytes) {
    const char* from = static_cast<const char*>(data);
    while (bytes > 0) {
      if (used_ == kBlockBytes && !flush()) return false;
      const size_t n = std::min(bytes, kBlockBytes - used_);
      std::memcpy(block_.get() + used_, from, n);
      used_ += n;
      from += n;
      bytes -= n;
    }
    return true;
  }
  template <class T>
  bool put_array(const std::vector<T>& values) {
    return put_bytes(values.data(), values.size() * sizeof(T));
  }
  bool flush() {
    const bool written = out_.write(block_.get(), used_);
    used_ = 0;
    return written;
  }

 private:
  static const size_t kBlockBytes = 1 << 20;
  BinaryWriter& out_;
  std::unique_ptr<char[]> block_;  // left unset: only the bytes before used_ are written
  size_t used_ = 0;
};

// The subset's elements as the file holds them: their materials and their
// connectivity in subset numbers.
struct SubsetElements {
  std::vector<int32_t> materials;
  std::vector<int32_t> connectivity;
};

// The subset the caller prepared must be consistent before anything is
// written: its node indices, the new numbers of its nodes, its size.
bool subset_is_valid(const UcdSubsetSource& source, int32_t type, int64_t nelements, int64_t nnodes,
                     int64_t node_offset) {
  const Mesh& mesh = source.mesh;
  const int64_t int32_max = std::numeric_limits<int32_t>::max();
  if (nelements < 0 || nelements > int32_max || nnodes < 0 || nnodes > int32_max ||
      node_offset < 0 ||
      node_offset + nnodes > static_cast<int64_t>(source.subset_nodes.size()) ||
      static_cast<int64_t>(mesh.m_elemtypes.size()) != mesh.m_nelements ||
      static_cast<int64_t>(mesh.m_materials.size()) != mesh.m_nelements ||
      static_cast<int64_t>(source.nodes_trans.size()) != mesh.m_nnodes ||
      source.variables.m_values.size() != static_cast<size_t>(mesh.m_nnodes) * source.variables.m_nkinds) {
    filter_message(kErrorLog, "write_ucdbin: the subset of type %d is not prepared.\n", type);
    return false;
  }
  for (int64_t i = 0; i < nnodes; ++i) {
    const int32_t node = source.subset_nodes[node_offset + i];
    if (node < 0 || node >= mesh.m_nnodes) {
      filter_message(kErrorLog, "write_ucdbin: the subset of type %d lists the node index %d.\n",
                     type, node);
      return false;
    }
  }
  return true;
}

// The elements of type `type`, walking the mesh in order; every corner must
// have its number in the subset and the count must be `nelements`.
bool gather_elements(const UcdSubsetSource& source, int32_t type, int64_t nelements, int64_t nnodes,
                     SubsetElements& out) {
  const Mesh& mesh = source.mesh;
  try {
    out.materials.reserve(static_cast<size_t>(nelements));
    out.connectivity.reserve(static_cast<size_t>(nelements * kUcdNodeCounts[type & 15]));
  } catch (const std::exception&) {
    report_allocation_failure("subset connectivity");
    return false;
  }
  int64_t count = 0;
  for (int64_t e = 0; e < mesh.m_nelements; ++e) {
    if (mesh.m_elemtypes[e] != type) continue;
    ++count;
    const int64_t start = element_conn_start(mesh, e);
    const int32_t corners = element_node_count(mesh, e);
    if (start + corners > static_cast<int64_t>(mesh.m_connections.size())) {
      filter_message(kErrorLog, "write_ucdbin: element %lld has no connectivity.\n",
                     static_cast<long long>(e + 1));
      return false;
    }
    out.materials.push_back(mesh.m_materials[e]);
    for (int32_t j = 0; j < corners; ++j) {
      const int32_t node = mesh.m_connections[start + j];
      const int32_t number = node >= 1 && node <= mesh.m_nnodes ? source.nodes_trans[node - 1] : 0;
      if (number < 1 || number > nnodes) {
        filter_message(kErrorLog,
                       "write_ucdbin: element %lld has no node number in the subset of type %d.\n",
                       static_cast<long long>(e + 1), type);
        return false;
      }
      out.connectivity.push_back(number);
    }
  }
  if (count != nelements) {
    filter_message(kErrorLog, "write_ucdbin: the mesh has %lld elements of type %d, not %lld.\n",
                   static_cast<long long>(count), type, static_cast<long long>(nelements));
    return false;
  }
  return true;
}

bool write_header(BlockWriter& out, const UcdTitle& title, int32_t step, int64_t nnodes) {
  const float version = 1.0f;
  const int32_t desc_type = 1;
  return out.put_bytes("AVS UCD", 7) && out.put(version) &&
         out.put_bytes(title.m_title, sizeof title.m_title) && out.put(step) &&
         out.put(title.m_step_time) && out.put(static_cast<int32_t>(nnodes)) && out.put(desc_type);
}

bool write_nodes(BlockWriter& out, const UcdSubsetSource& source, int64_t nnodes, int64_t node_offset) {
  for (int64_t i = 0; i < nnodes; ++i) {
    const int32_t id = static_cast<int32_t>(i + 1);
    const int64_t node = source.subset_nodes[node_offset + i];
    if (!out.put(id) || !out.put_bytes(&source.mesh.m_coords[3 * node], 12)) return false;
  }
  return true;
}

bool write_elements(BlockWriter& out, int32_t type, const SubsetElements& elements) {
  const int32_t nelements = static_cast<int32_t>(elements.materials.size());
  if (!out.put(nelements)) return false;
  for (int32_t e = 1; e <= nelements; ++e) {
    if (!out.put(e)) return false;
  }
  if (!out.put_array(elements.materials)) return false;
  const int8_t code = static_cast<int8_t>(type);
  for (int32_t e = 0; e < nelements; ++e) {
    if (!out.put(code)) return false;
  }
  return out.put_array(elements.connectivity);
}

// Every kind goes out as node data: element values are node values by now.
bool write_node_data(BlockWriter& out, const UcdSubsetSource& source, int64_t nnodes,
                     int64_t node_offset) {
  const Variables& variables = source.variables;
  if (!out.put(variables.m_ncomponents)) return false;
  // A count of 0 ends the section: no datatype follows it.
  if (variables.m_ncomponents <= 0) return true;
  const int32_t datatype = 1;
  if (!out.put(datatype)) return false;
  int32_t first_kind = 0;
  for (int32_t c = 0; c < variables.m_ncomponents; ++c) {
    if (!out.put(variables.m_names[c]) || !out.put(variables.m_units[c]) || !out.put(variables.m_veclens[c]) ||
        !out.put(variables.m_nullflags[first_kind]) || !out.put(variables.m_nulldatas[first_kind])) {
      return false;
    }
    first_kind += variables.m_veclens[c];
  }
  const size_t value_bytes = 4 * static_cast<size_t>(variables.m_nkinds);
  for (int64_t i = 0; i < nnodes; ++i) {
    const int64_t node = source.subset_nodes[node_offset + i];
    if (!out.put_bytes(&variables.m_values[node * variables.m_nkinds], value_bytes)) return false;
  }
  return true;
}

// The component tables must describe m_nkinds kinds.
bool components_are_valid(const Variables& variables) {
  if (variables.m_ncomponents <= 0) return true;
  bool valid = static_cast<int64_t>(variables.m_names.size()) >= variables.m_ncomponents &&
               static_cast<int64_t>(variables.m_units.size()) >= variables.m_ncomponents &&
               static_cast<int64_t>(variables.m_veclens.size()) >= variables.m_ncomponents;
  int64_t kinds = 0;
  for (int32_t c = 0; valid && c < variables.m_ncomponents; ++c) {
    valid = variables.m_veclens[c] >= 1;
    kinds += variables.m_veclens[c];
  }
  valid = valid && kinds == variables.m_nkinds && static_cast<int64_t>(variables.m_nullflags.size()) >= kinds &&
          static_cast<int64_t>(variables.m_nulldatas.size()) >= kinds;
  if (!valid) filter_message(kErrorLog, "write_ucdbin: the component tables are not complete.\n");
  return valid;
}

}  // namespace

std::string type_file_path(const FilterParam& param, int32_t type, int64_t step) {
  return param.out_dir + "/" + element_type_prefix(type, param.out_prefix) + step_text(param, step) +
         param.in_suffix;
}

int write_ucdbin(const UcdSubsetSource& source, const FilterParam& param, int32_t step, int32_t type,
                 int64_t nelements, int64_t nnodes, int64_t node_offset) {
  const std::string path = type_file_path(param, type, step);
  filter_message(kRunLog, "|||| filename          : %s\n", path.c_str());
  SubsetElements elements;
  if (!subset_is_valid(source, type, nelements, nnodes, node_offset) ||
      !gather_elements(source, type, nelements, nnodes, elements) ||
      !components_are_valid(source.variables)) {
    return 255;
  }
  BinaryWriter file;
  if (!file.open(path)) return 255;
  BlockWriter out(file);
  const int32_t no_components = 0;
  const bool written = write_header(out, source.title, step, nnodes) &&
                       write_nodes(out, source, nnodes, node_offset) &&
                       write_elements(out, type, elements) &&
                       write_node_data(out, source, nnodes, node_offset) && out.put(no_components) &&
                       out.flush();
  return file.close() && written ? 0 : 255;
}
