// The mesh and the component descriptions of an AVS UCD binary data set,
// read from the file of the first step.
#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "io/allocation.h"
#include "io/filter_message.h"
#include "mesh/connectivity.h"
#include "mesh/log_texts.h"
#include "mesh/node_id_lookup.h"
#include "mesh/node_box.h"
#include "readers/ucd_binary/log_texts.h"
#include "readers/ucd_binary/ucd_binary_reader.h"
#include "readers/ucd_binary/ucd_binary_records.h"

namespace morv {

namespace {

// The type bytes of the cell types this format carries: not points, lines,
// quadratic lines, quadratic pyramids or quadratic prisms, nor any byte
// above 14.
struct AcceptedTypes {
  // Indexed by the type byte taken as unsigned, so a negative code such as -1 lands on entry 255,
  // which stays false. An accepted code is at most 14 and can therefore also index the 16-entry
  // counts in count_element_types.
  bool accepted[256] = {};
  AcceptedTypes() {
    for (int code : {kTriangle, kQuadrilateral, kTetrahedron, kPyramid, kPrism, kHexahedron,
                     kTriangle2, kQuadrilateral2, kTetrahedron2, kHexahedron2}) {
      accepted[code] = true;
    }
  }
  bool operator()(int8_t code) const { return accepted[static_cast<uint8_t>(code)]; }
};
const AcceptedTypes accepted_type;

// Fills m_ids and m_coords in one pass and derives the bounding box from them. The count is held
// against the file by ucd_check_count before it sizes an array, so a damaged count ends in a
// message, not in a huge allocation. Zero nodes are refused earlier because a box over no points
// has no meaning.
bool read_nodes(Mesh& mesh, UcdBinaryState& state, UcdFile& file) {
  int32_t nnodes;
  if (!ucd_read_value(file, nnodes, kUcdNodeCountPart) ||
      !ucd_read_value(file, state.m_desctype, kUcdNodeLayoutPart)) {
    return false;
  }
  mesh.m_nnodes = nnodes;
  filter_message(kRunLog, kUcdNodeCountReport, nnodes);
  filter_message(kRunLog, kUcdDesctypeReport, state.m_desctype);
  if (nnodes == 0) {
    filter_message(kErrorLog, kUcdNoNodesError, file.in.path().c_str());
    return false;
  }
  const int64_t bytes_each = ucd_node_bytes(state.m_desctype, 1, false);
  if (!ucd_check_count(file, nnodes, bytes_each, kUcdNodeCountPart) ||
      !allocate_array(mesh.m_coords, 3 * mesh.m_nnodes, kCoordsAllocation) ||
      !allocate_array(mesh.m_ids, mesh.m_nnodes, kUcdIdsAllocation) ||
      !ucd_read_nodes(file, state.m_desctype, mesh.m_nnodes, mesh.m_ids.data(), mesh.m_coords.data())) {
    return false;
  }

  check_node_order(mesh);
  node_box(mesh.m_coords.data(), mesh.m_nnodes, mesh.m_min, mesh.m_max);
  log_node_box(kUcdGeometryPrefix, mesh.m_min, mesh.m_max);
  return true;
}

// Element types: the first element's type, the per-type counts, the
// connectivity length and whether the types mix.
bool count_element_types(Mesh& mesh) {
  // Element 0 must exist; read_elements ensures it by refusing a mesh without elements. The type
  // is tested before it indexes kUcdNodeCounts, since a negative byte would read in front of that
  // table.
  const int8_t first = mesh.m_elemtypes[0];
  if (!accepted_type(first)) {
    filter_message(kErrorLog, kUcdUnknownElementTypeError, first);
    return false;
  }
  mesh.m_element_type = first;
  // Fits every element only while the types do not mix, which is why m_connectsize is summed type
  // by type further down and not taken as nelements times m_elemcoms.
  mesh.m_elemcoms = kUcdNodeCounts[first];
  filter_message(kRunLog, kUcdFirstElementTypeReport, first);
  filter_message(kRunLog, kUcdElementTypeReport, mesh.m_element_type);
  filter_message(kRunLog, kUcdElemcomsReport, mesh.m_elemcoms);

  const int8_t* types = mesh.m_elemtypes.data();
  const int64_t nelements = mesh.m_nelements;
  int64_t counts[16] = {};
  // The largest int64 stands for "no unknown type". The minimum over all threads picks the
  // earliest bad element, so the type named in the message does not depend on the thread count.
  int64_t first_unknown = std::numeric_limits<int64_t>::max();
  bool mixed = false;
#pragma omp parallel for schedule(static) reduction(+ : counts[:16]) \
    reduction(min : first_unknown) reduction(|| : mixed)
  for (int64_t e = 0; e < nelements; ++e) {
    const int8_t code = types[e];
    if (!accepted_type(code)) {
      first_unknown = std::min(first_unknown, e);
      // Leaving here keeps an unaccepted byte from being used as an index into counts.
      continue;
    }
    mixed = mixed || code != first;
    ++counts[code];
  }
  if (first_unknown != std::numeric_limits<int64_t>::max()) {
    filter_message(kErrorLog, kUcdUnknownElementTypeError, types[first_unknown]);
    return false;
  }
  mesh.mult_element_type = mixed ? 1 : 0;
  mesh.m_connectsize = 0;
  // The connectivity length follows from the types alone: 2 tetrahedra of 4 nodes and 1 hexahedron
  // of 8 give 2 * 4 + 1 * 8 = 16 entries. The counts are added to m_types, so that array has to
  // start at zero to describe just this mesh.
  for (int code = 0; code < 16; ++code) {
    if (counts[code] == 0) continue;
    mesh.m_types[code] += counts[code];
    mesh.m_connectsize += counts[code] * kUcdNodeCounts[code];
  }
  filter_message(kRunLog, kUcdElementsReport,
                 static_cast<long long>(mesh.m_nelements));
  filter_message(kRunLog, kUcdConnectsizeReport,
                 static_cast<long long>(mesh.m_connectsize));
  log_element_type_counts(mesh.m_types);
  return true;
}

// Reads ids, materials, types and connectivity in file order. The types must come before the
// connectivity because count_element_types works out from them how many entries to read.
bool read_elements(Mesh& mesh, UcdFile& file) {
  int32_t nelements;
  if (!ucd_read_value(file, nelements, kUcdElementCountPart)) return false;
  mesh.m_nelements = nelements;
  filter_message(kRunLog, kUcdElementCountReport, nelements);
  if (nelements == 0) {
    filter_message(kErrorLog, kUcdNoElementsError,
                   file.in.path().c_str());
    return false;
  }
  // Id, material and type of each element take 9 bytes.
  if (!ucd_check_count(file, nelements, 9, kUcdElementCountPart) ||
      !ucd_read_new_array(file, mesh.m_elemids, nelements, kUcdElementIdsPart, kUcdElemidsAllocation)) {
    return false;
  }
  filter_message(kRunLog, kUcdElementIdsReadReport);
  if (!ucd_read_new_array(file, mesh.m_materials, nelements, kUcdMaterialsPart, kUcdMaterialsAllocation)) {
    return false;
  }
  filter_message(kRunLog, kUcdMaterialsReadReport);
  if (!ucd_read_new_array(file, mesh.m_elemtypes, nelements, kUcdElementTypesPart, kUcdElemtypesAllocation) ||
      !count_element_types(mesh)) {
    return false;
  }
  // Checked a second time because the earlier test covered 9 bytes per element and not the
  // connectivity, whose length was unknown until the types were counted.
  return ucd_check_count(file, mesh.m_connectsize, 4, kUcdConnectivityLengthPart) &&
         ucd_read_new_array(file, mesh.m_connections, mesh.m_connectsize, kUcdConnectivityPart,
                            kUcdConnectionsAllocation);
}

// Number (from 1) of the element that holds connectivity entry `entry`.
int64_t element_of_entry(const Mesh& mesh, int64_t entry) {
  // With no offsets each element has m_elemcoms entries: for 4 nodes per element, entry 9 belongs
  // to element 9 / 4 + 1 = 3.
  if (mesh.m_conn_offsets.empty()) return entry / mesh.m_elemcoms + 1;
  // The number of offsets not above `entry` is the element's number. With offsets 0, 4, 12 the
  // entry 5 has two such offsets, 0 and 4, and so lies in element 2.
  return std::upper_bound(mesh.m_conn_offsets.begin(), mesh.m_conn_offsets.end(), entry) -
         mesh.m_conn_offsets.begin();
}

// Replaces the node ids of the connectivity by node numbers; of two nodes
// with the same id the later one is meant. An id that no node carries is an
// error.
bool translate_node_ids(Mesh& mesh, const std::string& path) {
  // Building the lookup allocates memory in proportion to the mesh, so running out of it is caught
  // here and reported like a failed array.
  std::unique_ptr<NodeIdLookup> lookup;
  try {
    lookup =
        std::make_unique<NodeIdLookup>(mesh.m_ids.data(), mesh.m_nnodes, NodeIdLookup::kLastWins);
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kUcdNodeIdTableAllocation);
    return false;
  }
  int32_t* conn = mesh.m_connections.data();
  const int64_t size = mesh.m_connectsize;
  int64_t first_unknown = std::numeric_limits<int64_t>::max();
#pragma omp parallel for schedule(static) reduction(min : first_unknown)
  for (int64_t i = 0; i < size; ++i) {
    // Gives the position of the id in m_ids counted from 1, which leaves 0 free for "not found":
    // with the ids 10, 20, 30 the entry 30 becomes 3. The threads share the lookup, and each
    // iteration writes just its own entry.
    const int32_t number = lookup->number(conn[i]);
    // An unknown id stays in place for the message.
    if (number == 0) {
      first_unknown = std::min(first_unknown, i);
    } else {
      conn[i] = number;
    }
  }
  if (first_unknown == std::numeric_limits<int64_t>::max()) return true;
  // On failure the connectivity is left partly translated, with known ids already replaced, so the
  // mesh must not be used. The element number counts from 1, hence the - 1 when its id is fetched.
  const int64_t element = element_of_entry(mesh, first_unknown);
  filter_message(
      kErrorLog,
      kUcdUnknownNodeIdError,
      path.c_str(), static_cast<long long>(element), mesh.m_elemids[element - 1],
      conn[first_unknown]);
  return false;
}

// True when every connectivity entry is a node number 1..m_nnodes. A flat
// scan over the entries answers that much faster than a walk by element.
bool entries_in_range(const Mesh& mesh) {
  const int32_t* conn = mesh.m_connections.data();
  const int64_t size = mesh.m_connectsize;
  // The lowest and highest entry are enough to judge all of them. Both start at the opposite
  // extreme so that the first entry replaces them; with no entries they would fail the test, which
  // is why size 0 is let through separately.
  int32_t low = std::numeric_limits<int32_t>::max();
  int32_t high = std::numeric_limits<int32_t>::min();
#pragma omp parallel for schedule(static) reduction(min : low) reduction(max : high)
  for (int64_t i = 0; i < size; ++i) {
    low = std::min(low, conn[i]);
    high = std::max(high, conn[i]);
  }
  return size == 0 || (low >= 1 && high <= mesh.m_nnodes);
}

// After this every connectivity entry is a node number 1..m_nnodes.
bool settle_connectivity(Mesh& mesh, const std::string& path) {
  // Comes first because element_of_entry, used for the message about an unknown id, looks into
  // m_conn_offsets when they are filled.
  if (!build_conn_offsets(mesh)) return false;
  if (mesh.nodesearch == 1) {
    if (!translate_node_ids(mesh, path)) return false;
    // The entries are now node numbers, so the flag is cleared; a later translation would take
    // those numbers for ids and look them up again.
    mesh.nodesearch = 0;
    return true;
  }
  // Only a bad mesh is walked element by element, to name the element.
  if (entries_in_range(mesh) || check_connections(mesh)) return true;
  filter_message(kErrorLog, kUcdConnectivityNodesError,
                 path.c_str());
  return false;
}

// What differs between the node and the element data section.
struct SectionKind {
  const char* section;     // in messages
  const char* count_name;  // run-log name of the component count
  const char* kinds_name;  // run-log name of the kind count
  const char* table_name;  // allocation message of the description list
  // Nodes or elements of the mesh: the number of values that each kind has in a dense section.
  int64_t entities;
};

// Passes over one step's values of a section by their byte length.
bool skip_section_values(UcdFile& file, const SectionKind& kind, int32_t datatype,
                         const std::vector<UcdComponent>& components, int32_t nkinds) {
  const std::string what = std::string(kUcdValuesPart) + kind.section;
  const int64_t m = kind.entities;
  // Widened before use as a byte length, since 4 * nkinds leaves the int32 range from 536870912
  // kinds on.
  const int64_t value_bytes = 4 * static_cast<int64_t>(nkinds);
  // Datatype 1 stores one record per entity, datatype 2 one record per kind. For 100 nodes and 4
  // kinds that is 100 records of 16 bytes against 4 of 400: the same 1600 bytes, but cut
  // differently, which matters once records carry markers.
  if (datatype == 1) return ucd_skip_records(file, m, value_bytes, what.c_str());
  if (datatype == 2) return ucd_skip_records(file, nkinds, 4 * m, what.c_str());
  // Sparse sections give each component its own entry count, so the length is found only by
  // walking through them. With 10 entries and vector length 3, datatype 3 has 10 records of 4 + 12
  // bytes, each an id with its values; the other layout has one record of 10 ids, then 3 records
  // of 10 values.
  for (const UcdComponent& c : components) {
    int64_t count;
    if (!ucd_read_sparse_count(file, kind.section, datatype, c.veclen, count)) return false;
    const bool skipped =
        datatype == 3
            ? ucd_skip_records(file, count, 4 + 4 * static_cast<int64_t>(c.veclen), what.c_str())
            : ucd_skip_records(file, 1, 4 * count, what.c_str()) &&
                  ucd_skip_records(file, c.veclen, 4 * count, what.c_str());
    if (!skipped) return false;
  }
  return true;
}

// One data section: its component descriptions; its values are passed over.
bool read_section(UcdBinaryState& state, UcdFile& file, const SectionKind& kind, int32_t& ncomponents,
                  int32_t& nkinds, std::vector<UcdComponent>& components) {
  // Set before anything can return, so that a section without components reports 0 kinds and adds
  // nothing to the totals in set_component_tables.
  nkinds = 0;
  if (!ucd_read_component_count(file, kind.section, ncomponents)) return false;
  filter_message(kRunLog, kUcdSectionCountReport, kind.count_name, ncomponents);
  if (ncomponents > 0) {
    int32_t datatype;
    if (!ucd_read_datatype(file, kind.section, datatype)) return false;
    // Both sections write this field, so after the mesh read it holds the datatype of the last
    // section that has components.
    state.m_datatype = datatype;
    filter_message(kRunLog, kUcdDatatypeReport, datatype);
    try {
      if (!ucd_read_descriptions(file, kind.section, datatype, ncomponents, components, nkinds)) {
        return false;
      }
    } catch (const std::bad_alloc&) {
      report_allocation_failure(kind.table_name);
      return false;
    }
    if (datatype == 1) {
      for (int32_t i = 0; i < ncomponents; ++i) {
        const UcdComponent& c = components[i];
        filter_message(kRunLog, kUcdComponentIndexReport, i);
        filter_message(kRunLog, kUcdComponentNameReport, text16_string(c.name).c_str());
        filter_message(kRunLog, kUcdComponentUnitReport, text16_string(c.unit).c_str());
        filter_message(kRunLog, kUcdComponentVeclenReport, c.veclen);
        filter_message(kRunLog, kUcdComponentNullFlagReport, c.null_flag);
        filter_message(kRunLog, kUcdComponentNullDataReport, c.null_data);
      }
    }
    // Moves the file on to the next section; without it the element data's component count would
    // be read out of the node values.
    if (!skip_section_values(file, kind, datatype, components, nkinds)) return false;
  }
  filter_message(kRunLog, kUcdSectionCountReport, kind.kinds_name, nkinds);
  return true;
}

// The component tables: node components (and kinds) first, then element ones.
bool set_component_tables(Variables& variables, const std::vector<UcdComponent>& node_components,
                          const std::vector<UcdComponent>& elem_components) {
  variables.m_nkinds = variables.m_nnodekinds + variables.m_nelemkinds;
  variables.m_ncomponents = variables.m_nnodecomponents + variables.m_nelemcomponents;
  if (static_cast<int64_t>(variables.m_nnodekinds) + variables.m_nelemkinds >
      std::numeric_limits<int32_t>::max()) {
    filter_message(kErrorLog, kUcdDataKindsOverflowError);
    return false;
  }
  filter_message(kRunLog, kUcdElemkindsReport, variables.m_nelemkinds);
  filter_message(kRunLog, kUcdComponentsReport, variables.m_ncomponents);
  filter_message(kRunLog, kUcdKindsReport, variables.m_nkinds);
  // A mesh without data is valid: the tables stay unallocated and the read succeeds.
  if (variables.m_ncomponents <= 0) return true;
  // Names, units and vector lengths go by component, null flags and null values by kind. A scalar
  // and a 3-vector make 2 components but 4 kinds.
  if (!allocate_array(variables.m_names, variables.m_ncomponents, kUcdNamesAllocation) ||
      !allocate_array(variables.m_units, variables.m_ncomponents, kUcdUnitsAllocation) ||
      !allocate_array(variables.m_veclens, variables.m_ncomponents, kUcdVeclensAllocation) ||
      !allocate_array(variables.m_nullflags, variables.m_nkinds, kUcdNullflagsAllocation) ||
      !allocate_array(variables.m_nulldatas, variables.m_nkinds, kNulldatasAllocation)) {
    return false;
  }
  ucd_store_components(variables, 0, 0, node_components);
  // Element entries start where the node entries end: after 2 node components with 4 kinds, the
  // first element component is number 2 and its first kind number 4, counted from 0.
  ucd_store_components(variables, variables.m_nnodecomponents, variables.m_nnodekinds, elem_components);
  return true;
}

bool read_geom(Mesh& mesh, Variables& variables, UcdBinaryState& state, UcdFile& file) {
  int32_t first;
  if (!ucd_read_first_integer(file, first)) return false;
  filter_message(kRunLog, kUcdHeaderReport, first);
  // The first integer decides whether the file has record markers. It is settled before
  // ucd_read_step_header, so the header and all later parts are read with the right layout.
  state.m_headfoot = first == 7 ? 1 : 0;
  file.markers = state.m_headfoot == 1;
  filter_message(kRunLog, kUcdFilenameReport, file.in.path().c_str());
  filter_message(kRunLog, kUcdHeadfootReport, state.m_headfoot);

  // Each step relies on the one before and the chain stops at the first failure.
  // settle_connectivity reads nothing from the file, but needs the node ids and the complete
  // connectivity.
  if (!ucd_read_step_header(file, kUcdGeometryPrefix, state) || !read_nodes(mesh, state, file) ||
      !read_elements(mesh, file) || !settle_connectivity(mesh, file.in.path())) {
    return false;
  }

  std::vector<UcdComponent> node_components;
  std::vector<UcdComponent> elem_components;
  const SectionKind node_kind = {kUcdNodeSection, kUcdNodeComponentsName, kUcdNodeKindsName,
                                 kUcdNodeDescriptionsAllocation, mesh.m_nnodes};
  const SectionKind elem_kind = {kUcdElementSection, kUcdElementComponentsName, kUcdElementKindsName,
                                 kUcdElementDescriptionsAllocation, mesh.m_nelements};
  // The node section precedes the element section in the file, and set_component_tables needs the
  // counts of both.
  if (!read_section(state, file, node_kind, variables.m_nnodecomponents, variables.m_nnodekinds,
                    node_components) ||
      !read_section(state, file, elem_kind, variables.m_nelemcomponents, variables.m_nelemkinds,
                    elem_components) ||
      !set_component_tables(variables, node_components, elem_components)) {
    return false;
  }

  state.m_filesize = file.in.size();
  filter_message(kRunLog, kUcdFilesizeReport,
                 static_cast<long long>(state.m_filesize));
  return true;
}

}  // namespace

UcdBinaryReader::UcdBinaryReader(const FilterParam& param, UcdStepFiles files)
    : SinglePassReader(true), param_(param), files_(std::move(files)) {}

// Takes the step files from the parameters; the other constructor lets a caller name a different
// directory, prefix and suffix.
UcdBinaryReader::UcdBinaryReader(const FilterParam& param)
    : UcdBinaryReader(param, UcdStepFiles{param.in_dir, param.in_prefix, param.in_suffix}) {}

std::unique_ptr<Reader> make_ucd_binary_reader(const FilterParam& param) {
  return std::make_unique<UcdBinaryReader>(param);
}

// Opens the start step's file and hands it to read_geom. The file name goes into state_ only after
// a complete read, so a failed one does not leave it as the geometry's source.
bool UcdBinaryReader::read_ucdbin_geom(Mesh& mesh, Variables& variables) {
  UcdFile file;
  file.chunk_entries = param_.blocksize;
  // Set before the nodes are read, as settle_connectivity later decides by this flag whether the
  // connectivity holds ids to translate or node numbers to check.
  mesh.nodesearch = param_.nodesearch == 1;
  const std::string path = ucd_step_file_name(files_, param_, param_.start_step);
  if (!file.in.open(path)) {
    filter_message(kErrorLog, kUcdGeometryFileOpenError, path.c_str());
    return false;
  }
  // The mesh's arrays take about the file's bytes; arrays of a few
  // megabytes would fault their pages in on one thread.
  fault_in_heap(static_cast<size_t>(file.in.size()));
  if (!read_geom(mesh, variables, state_, file)) return false;
  state_.geometry_file = path;
  return true;
}

// Wraps read_ucdbin_geom in its log lines. A failure adds a general error line after the specific
// one, and the run log then lacks the end line.
bool UcdBinaryReader::read_mesh(Mesh& mesh, Variables& variables) {
  filter_message(kRunLog, kUcdInputReport, param_.ucd_inp.c_str(),
                 param_.mult_element_type);
  filter_message(kRunLog, kUcdMeshReadStartReport);
  if (!read_ucdbin_geom(mesh, variables)) {
    filter_message(kErrorLog, kUcdReadUcdbinGeomError);
    return false;
  }
  filter_message(kRunLog, kUcdMeshReadEndReport);
  return true;
}

}  // namespace morv
