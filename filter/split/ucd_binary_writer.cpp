// The single-type subset of a mesh with the values of one step, written as
// an AVS UCD binary file without record markers: node layout 1, node ids
// 1..n, all kinds as node data of datatype 1 and no element data.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "io/allocation.h"
#include "io/binary_file.h"
#include "mesh/connectivity.h"
#include "io/filter_message.h"
#include "split/log_texts.h"
#include "split/ucd_binary_writer.h"
#include "writers/output_names.h"

namespace morv {

namespace {

// Gathers small values into large writes.
class BlockWriter {
 public:
  explicit BlockWriter(BinaryWriter& out) : out_(out), block_(new char[kBlockBytes]) {}
  // Copies the value's bytes as they lie in memory, so T must be trivially copyable, and the file
  // takes the machine's byte order.
  template <class T>
  bool put(const T& value) {
    return put_bytes(&value, sizeof value);
  }
  // Cuts data at the end of the block: with 10 bytes of room left, 12 bytes go in as 10, a flush
  // and 2 more. A block that is exactly full waits for the next byte or for an explicit flush.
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
  // No destructor does this, so the owner must call it before closing the file or writing to it
  // directly. The block counts as empty even after a failed write, so its bytes are lost and the
  // caller has to stop at the first false.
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

// The nodes the caller prepared must be consistent before anything is
// written: their place in subset_nodes, their indices, the step's values.
bool subset_is_valid(const UcdSubsetSource& source, int32_t type, int64_t nnodes, int64_t node_offset) {
  const Mesh& mesh = source.mesh;
  // The values are held per mesh node, not per subset node, hence the size m_nnodes * m_nkinds.
  // The subset must lie wholly inside subset_nodes, since the loops below and in the writing
  // functions index it unchecked.
  if (nnodes < 0 || nnodes > std::numeric_limits<int32_t>::max() || node_offset < 0 ||
      node_offset + nnodes > static_cast<int64_t>(source.subset_nodes.size()) ||
      source.variables.m_values.size() != static_cast<size_t>(mesh.m_nnodes) * source.variables.m_nkinds) {
    filter_message(kErrorLog, kSubsetNotPreparedError, type);
    return false;
  }
  for (int64_t i = 0; i < nnodes; ++i) {
    const int32_t node = source.subset_nodes[node_offset + i];
    if (node < 0 || node >= mesh.m_nnodes) {
      filter_message(kErrorLog, kSubsetNodeIndexError, type, node);
      return false;
    }
  }
  return true;
}

// Returns the position after the value, which the caller keeps as its cursor. The copy goes
// through memcpy because the position may be unaligned: the one-byte cell types shift whatever
// follows them.
template <class T>
char* put_at(char* at, const T& value) {
  std::memcpy(at, &value, sizeof value);
  return at + sizeof value;
}

bool write_header(BlockWriter& out, const UcdTitle& title, int32_t step, int64_t nnodes) {
  const float version = 1.0f;
  const int32_t desc_type = 1;
  return out.put_bytes("AVS UCD", 7) && out.put(version) &&
         out.put_bytes(title.m_title, sizeof title.m_title) && out.put(step) &&
         out.put(title.m_step_time) && out.put(static_cast<int32_t>(nnodes)) && out.put(desc_type);
}

// The id i + 1 must be the number that nodes_trans gives the same node, because the connectivity
// refers to nodes by those numbers. The 12 bytes are the three float coordinates.
bool write_nodes(BlockWriter& out, const UcdSubsetSource& source, int64_t nnodes, int64_t node_offset) {
  for (int64_t i = 0; i < nnodes; ++i) {
    const int32_t id = static_cast<int32_t>(i + 1);
    const int64_t node = source.subset_nodes[node_offset + i];
    if (!out.put(id) || !out.put_bytes(&source.mesh.m_coords[3 * node], 12)) return false;
  }
  return true;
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
  // Names, units and vector lengths are held per component, null flags and null values per kind; a
  // component takes those of its first kind. Vector lengths 1, 3, 1 give first_kind 0, 1, 4.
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
  // Testing valid first keeps the loop from reading m_veclens when a table is too short. Lengths
  // 1, 3, 1 add up to 5, which must equal m_nkinds, or write_node_data would pair components with
  // the wrong kinds.
  for (int32_t c = 0; valid && c < variables.m_ncomponents; ++c) {
    valid = variables.m_veclens[c] >= 1;
    kinds += variables.m_veclens[c];
  }
  valid = valid && kinds == variables.m_nkinds && static_cast<int64_t>(variables.m_nullflags.size()) >= kinds &&
          static_cast<int64_t>(variables.m_nulldatas.size()) >= kinds;
  if (!valid) filter_message(kErrorLog, kSubsetComponentsError);
  return valid;
}

}  // namespace

// Fills the arrays of the record block side by side in one walk over the mesh, with a cursor for
// each. After a false return the block may be partly filled and must not be written.
bool gather_subset_elements(const Mesh& mesh, const std::vector<int32_t>& nodes_trans, int32_t type,
                            int64_t nelements, int64_t nnodes, UcdSubsetElements& elements) {
  if (type < 0 || type > 15 || nelements < 0 || nelements > std::numeric_limits<int32_t>::max() ||
      nnodes < 0 || nnodes > std::numeric_limits<int32_t>::max() ||
      static_cast<int64_t>(mesh.m_elemtypes.size()) != mesh.m_nelements ||
      static_cast<int64_t>(mesh.m_materials.size()) != mesh.m_nelements ||
      static_cast<int64_t>(nodes_trans.size()) != mesh.m_nnodes) {
    filter_message(kErrorLog, kSubsetNotPreparedError, type);
    return false;
  }
  const int32_t corners = kUcdNodeCounts[type];
  elements.type = type;
  elements.nnodes = nnodes;
  // Four bytes for the count, nine per element (id 4, material 4, type 1) and four per corner: 3
  // elements of 4 corners take 4 + 27 + 48 = 79 bytes.
  elements.bytes = static_cast<size_t>(4 + 9 * nelements + 4 * nelements * corners);
  if (!allocate_scratch(elements.records, static_cast<int64_t>(elements.bytes), kSubsetElementsAllocation))
    return false;
  // Count, ids, materials, types, connectivity, one after the other.
  char* ids = put_at(elements.records.get(), static_cast<int32_t>(nelements));
  // Each array starts where the one before ends. For 3 elements the ids start at byte 4, the
  // materials at 16, the types at 28 and the connectivity at 31.
  char* materials = ids + 4 * nelements;
  char* types = materials + 4 * nelements;
  char* connectivity = types + nelements;
  const int8_t code = static_cast<int8_t>(type);
  int64_t count = 0;
  for (int64_t e = 0; e < mesh.m_nelements; ++e) {
    if (mesh.m_elemtypes[e] != code) continue;
    // Elements beyond the announced number are counted for the message at the end but not stored,
    // as they would run past their arrays.
    if (++count > nelements) continue;
    const int64_t start = element_conn_start(mesh, e);
    // The block has room for exactly this many corners per element, so another count would overrun
    // it or leave a gap.
    if (element_node_count(mesh, e) != corners ||
        start + corners > static_cast<int64_t>(mesh.m_connections.size())) {
      filter_message(kErrorLog, kSubsetConnectivityError, static_cast<long long>(e + 1));
      return false;
    }
    ids = put_at(ids, static_cast<int32_t>(count));
    materials = put_at(materials, mesh.m_materials[e]);
    types = put_at(types, code);
    for (int32_t j = 0; j < corners; ++j) {
      const int32_t node = mesh.m_connections[start + j];
      // Connectivity counts mesh nodes from 1, nodes_trans is indexed from 0. A node outside the
      // mesh becomes 0, so the one test below catches it as well as a node without a number in the
      // subset.
      const int32_t number = node >= 1 && node <= mesh.m_nnodes ? nodes_trans[node - 1] : 0;
      if (number < 1 || number > nnodes) {
        filter_message(kErrorLog, kSubsetNodeNumberError, static_cast<long long>(e + 1), type);
        return false;
      }
      connectivity = put_at(connectivity, number);
    }
  }
  if (count == nelements) return true;
  filter_message(kErrorLog, kSubsetElementCountError, static_cast<long long>(count), type,
                 static_cast<long long>(nelements));
  return false;
}

std::string type_file_path(const FilterParam& param, int32_t type, int64_t step) {
  return param.out_dir + "/" + element_type_prefix(type, param.out_prefix) + step_text(param, step) +
         param.in_suffix;
}

// Must follow the writing functions field by field: a field added to one of them has to be added
// here too.
int64_t ucdbin_file_bytes(const UcdSubsetElements& elements, const Variables& variables) {
  // The header: keyword, version, title, step, time, node count, node layout.
  const int64_t header = 7 + 4 + sizeof(UcdTitle::m_title) + 4 * 4;
  // The component count, which is written even when it is 0 and nothing else follows.
  int64_t node_data = 4;
  if (variables.m_ncomponents > 0) {
    const int64_t per_component = sizeof(Text16) * 2 + 3 * 4;
    // The datatype, then each component's name, unit, vector length, null flag and null value,
    // then 4 bytes per kind and node: 4 kinds on 10 nodes make 160 bytes of values.
    node_data += 4 + per_component * variables.m_ncomponents + 4 * variables.m_nkinds * elements.nnodes;
  }
  const int64_t no_element_data = 4;
  // A node takes 16 bytes, 4 for its id and 12 for its coordinates.
  return header + 16 * elements.nnodes + static_cast<int64_t>(elements.bytes) + node_data + no_element_data;
}

bool write_ucdbin(const UcdSubsetSource& source, const UcdSubsetElements& elements, const UcdTitle& title,
                  const FilterParam& param, int32_t step, int64_t node_offset) {
  const std::string path = type_file_path(param, elements.type, step);
  filter_message(kRunLog, kTypeFileNameReport, path.c_str());
  const int64_t nnodes = elements.nnodes;
  // Checked before the file is opened, so an inconsistent subset creates no file.
  if (!subset_is_valid(source, elements.type, nnodes, node_offset) ||
      !components_are_valid(source.variables)) {
    return false;
  }
  BinaryWriter file;
  if (!file.open(path)) return false;
  // Shares the file with the direct write of the records below. The flush before that write keeps
  // the order: without it the records would land ahead of nodes still waiting in the block.
  BlockWriter out(file);
  const int32_t no_components = 0;
  // The element records go out as they are, past the block.
  const bool written = write_header(out, title, step, nnodes) &&
                       write_nodes(out, source, nnodes, node_offset) && out.flush() &&
                       file.write(elements.records.get(), elements.bytes) &&
                       write_node_data(out, source, nnodes, node_offset) && out.put(no_components) &&
                       out.flush();
  // Closing comes first in the expression so that it also happens after a failed write; a failed
  // close makes the result false too.
  return file.close() && written;
}

}  // namespace morv
