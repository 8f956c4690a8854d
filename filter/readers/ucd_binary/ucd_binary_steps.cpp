// The node and element variables of one step of an AVS UCD binary data
// set. A step file is either a full file (the geometry again, then the
// data) or a data file (header, then the data sections).
#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "io/binary_file.h"
#include "io/filter_message.h"
#include "io/log_texts.h"
#include "mesh/log_texts.h"
#include "mesh/node_box.h"
#include "mesh/node_id_lookup.h"
#include "mesh/step_values.h"
#include "readers/ucd_binary/log_texts.h"
#include "readers/ucd_binary/ucd_binary_reader.h"
#include "readers/ucd_binary/ucd_binary_records.h"

namespace morv {

namespace {

// Where the values of one data section go.
struct ValueTarget {
  const char* section;  // kUcdNodeSection or kUcdElementSection
  // Value k of entity e lies at values[e * stride + k]. The stride may exceed the kinds of the
  // section: a row of the node table also has room for the element kinds.
  float* values;        // entity-major, `stride` floats per entity
  int64_t stride;
  int64_t entities;
  // Sparse element ids are matched against m_elemids (the first element
  // with the id); sparse node ids are positions from 1.
  const NodeIdLookup* element_ids;
};

// Index (from 0) of the entity that a sparse id names, or -1.
int64_t entity_of(const ValueTarget& target, int32_t id) {
  // The lookup's result is taken as a number from 1, so that 0 becomes -1, which the callers treat
  // as an unknown id.
  if (target.element_ids != nullptr) return target.element_ids->number(id) - 1;
  // With 10 entities, id 1 gives 0 and id 10 gives 9, while 0 and 11 give -1. The range check
  // keeps a bad id from the file from addressing memory outside the table.
  return id >= 1 && id <= target.entities ? id - 1 : -1;
}

// The presence of the lookup tells elements from nodes, as in entity_of. The node message also
// gives the highest valid id, which has no meaning for element ids.
void report_unknown_id(const UcdFile& file, const ValueTarget& target, int32_t id) {
  if (target.element_ids != nullptr) {
    filter_message(
        kErrorLog,
        kUcdUnknownElementIdError,
        file.in.path().c_str(), id);
  } else {
    filter_message(kErrorLog,
                   kUcdUnknownNodeError,
                   file.in.path().c_str(), id, static_cast<long long>(target.entities));
  }
}

// Sets `kinds` kinds from `first_kind` on to `value` at every entity.
void fill_kinds(const ValueTarget& target, int32_t first_kind, int32_t kinds, float value) {
  const int64_t entities = target.entities;
#pragma omp parallel for schedule(static)
  for (int64_t e = 0; e < entities; ++e) {
    // With a stride of 5 and first_kind 2, entity 3 starts at float 17. Rows do not overlap, so
    // the threads need no locking.
    float* at = target.values + e * target.stride + first_kind;
    for (int32_t k = 0; k < kinds; ++k) at[k] = value;
  }
}

// Copies `count` floats from file bytes; a fixed-size copy per float the
// compiler turns into a move, not a library call per entity.
void copy_floats(float* out, const char* in, int32_t count) {
  // The file bytes may lie at any address, for instance 4 bytes into a sparse record, so they are
  // copied rather than read through a float pointer.
  for (int32_t k = 0; k < count; ++k) std::memcpy(out + k, in + 4 * k, 4);
}

std::string values_what(const ValueTarget& target) {
  return std::string(kUcdValuesPart) + target.section;
}

// Datatype 1: one record of all `nkinds` values per entity.
bool load_entity_major(UcdFile& file, const ValueTarget& target, int32_t nkinds) {
  const std::string what = values_what(target);
  // The file bytes match the table only if no markers stand between the records and the rows have
  // no gaps. A node table that also has element kinds has a wider stride and takes the path below.
  if (!file.markers && target.stride == nkinds) {
    return ucd_read_array(file, target.values, target.entities * nkinds, 4, what.c_str());
  }
  const size_t bytes = 4 * static_cast<size_t>(nkinds);
  // Entries are stepped by the stride passed to the callback, not by `bytes`, since the two can
  // differ when each entry is a record of its own.
  return ucd_read_entries_on_all_threads(file, target.entities, bytes, true, what.c_str(),
                                         [&](const char* data, size_t stride, int64_t first, int64_t count) {
                                           for (int64_t i = 0; i < count; ++i) {
                                             // `first` is the chunk's first entity in the whole
                                             // section, so every chunk writes rows of its own
                                             // whichever thread handles it.
                                             copy_floats(target.values + (first + i) * target.stride,
                                                         data + i * stride, nkinds);
                                           }
                                         });
}

// Datatype 2: one record per kind with the values of all entities.
bool load_kind_major(UcdFile& file, const ValueTarget& target, int32_t nkinds) {
  const std::string what = values_what(target);
  // The records follow one another in kind order, so this loop must stay sequential; only the work
  // within a record is spread over threads.
  for (int32_t k = 0; k < nkinds; ++k) {
    bool loaded;
    // With a stride of 1 the values of a kind are adjacent in the table as they are in the file,
    // and the record needs no scattering.
    if (target.stride == 1) {
      loaded = ucd_read_array(file, target.values, target.entities, 4, what.c_str());
    } else {
      loaded = ucd_read_entries_on_all_threads(file, target.entities, 4, false, what.c_str(),
                                               [&](const char* data, size_t, int64_t first, int64_t count) {
                                                 // With a stride of 5 and k = 2, a chunk that starts
                                                 // at entity 100 writes floats 502, 507, 512 and so
                                                 // on.
                                                 float* out = target.values + first * target.stride + k;
                                                 for (int64_t i = 0; i < count; ++i) {
                                                   std::memcpy(out + i * target.stride, data + 4 * i, 4);
                                                 }
                                               });
    }
    if (!loaded) return false;
  }
  return true;
}

// Datatype 3: per component a count and that many (id, values) records;
// entities not listed keep the null value.
bool load_sparse_records(UcdFile& file, const ValueTarget& target,
                         const std::vector<UcdComponent>& components) {
  const std::string what = values_what(target);
  int32_t first_kind = 0;
  for (const UcdComponent& c : components) {
    int64_t count;
    if (!ucd_read_sparse_count(file, target.section, 3, c.veclen, count)) return false;
    // The null value has to be in place before the records are read, because they overwrite it at
    // the entities they name.
    fill_kinds(target, first_kind, c.veclen, c.null_data);
    const size_t value_bytes = 4 * static_cast<size_t>(c.veclen);
    // An entry is a 4-byte id followed by the vector: 16 bytes for a veclen of 3.
    bool loaded = ucd_read_entries(file, count, 4 + value_bytes, true, what.c_str(),
                                   [&](const char* data, size_t stride, int64_t, int64_t n) {
                                     for (int64_t i = 0; i < n; ++i) {
                                       const char* entry = data + i * stride;
                                       int32_t id;
                                       std::memcpy(&id, entry, 4);
                                       const int64_t e = entity_of(target, id);
                                       // The first unknown id ends the load, as the callback's
                                       // false makes the read fail. Values already copied stay in
                                       // the table.
                                       if (e < 0) {
                                         report_unknown_id(file, target, id);
                                         return false;
                                       }
                                       copy_floats(target.values + e * target.stride + first_kind,
                                                   entry + 4, c.veclen);
                                     }
                                     return true;
                                   });
    if (!loaded) return false;
    // Components occupy consecutive kinds: vector lengths 1, 3 and 2 start at kinds 0, 1 and 4.
    first_kind += c.veclen;
  }
  return true;
}

// The entity indices of a datatype 4 id list, in place of the ids.
bool ids_to_entities(const UcdFile& file, const ValueTarget& target, std::vector<int32_t>& ids) {
  const int64_t count = static_cast<int64_t>(ids.size());
  // The largest value stands for "none found", which no index of the list can equal.
  int64_t first_unknown = std::numeric_limits<int64_t>::max();
#pragma omp parallel for schedule(static) reduction(min : first_unknown)
  for (int64_t i = 0; i < count; ++i) {
    const int64_t e = entity_of(target, ids[i]);
    if (e < 0) {
      // The minimum makes the reported id the first unknown one in file order, whatever the number
      // of threads.
      first_unknown = std::min(first_unknown, i);
    } else {
      // Only known ids are replaced. An unknown one keeps the file's value, which the message
      // below still needs.
      ids[i] = static_cast<int32_t>(e);
    }
  }
  if (first_unknown == std::numeric_limits<int64_t>::max()) return true;
  report_unknown_id(file, target, ids[first_unknown]);
  return false;
}

// Datatype 4: per component a count, a record of ids and one record of
// values per vector element; entities not listed keep the null value.
bool load_sparse_lists(UcdFile& file, const ValueTarget& target,
                       const std::vector<UcdComponent>& components) {
  const std::string what = values_what(target);
  int32_t first_kind = 0;
  // One list serves all components in turn and is resized to the count of each.
  std::vector<int32_t> entities;
  for (const UcdComponent& c : components) {
    int64_t count;
    // The order is that of the file, and each step needs the one before: the count sizes the list,
    // the ids fill it, and they must be entity indices before the value records, which carry no
    // ids, can be placed.
    if (!ucd_read_sparse_count(file, target.section, 4, c.veclen, count) ||
        !allocate_array(entities, count, kValuesAllocation) ||
        !ucd_read_array(file, entities.data(), count, 4, kUcdSparseIdsPart) ||
        !ids_to_entities(file, target, entities)) {
      return false;
    }
    for (int32_t j = 0; j < c.veclen; ++j) {
      const int32_t kind = first_kind + j;
      // Each vector element has its own value record, so its kind is filled with the null value
      // just before that record is read over it.
      fill_kinds(target, kind, 1, c.null_data);
      bool loaded = ucd_read_entries(
          file, count, 4, false, what.c_str(),
          [&](const char* data, size_t, int64_t first, int64_t n) {
            for (int64_t i = 0; i < n; ++i) {
              // The n-th value belongs to the n-th id of the list. For nodes, ids 7 and 3 become
              // entities 6 and 2; with a stride of 4 and kind 1 their values go to floats 25 and
              // 9.
              std::memcpy(target.values + entities[first + i] * target.stride + kind, data + 4 * i,
                          4);
            }
            return true;
          });
      if (!loaded) return false;
    }
    first_kind += c.veclen;
  }
  return true;
}

// Datatypes 1 and 2 hold values for all entities and need just the total of kinds. Types 3 and 4
// go component by component, since each has its own count, vector length and null value.
bool load_values(UcdFile& file, const ValueTarget& target, int32_t datatype,
                 const std::vector<UcdComponent>& components, int32_t nkinds) {
  switch (datatype) {
    case 1:
      return load_entity_major(file, target, nkinds);
    case 2:
      return load_kind_major(file, target, nkinds);
    case 3:
      return load_sparse_records(file, target, components);
    // Whatever is not 1 to 3 is read as id lists, so a further datatype needs a case of its own.
    default:
      return load_sparse_lists(file, target, components);
  }
}

// The tables were sized by the first step's file: a step must describe
// the same components with the same vector lengths.
bool same_components(const Variables& variables, const UcdFile& file, const char* section,
                     int32_t first_component, int32_t expected,
                     const std::vector<UcdComponent>& components) {
  // The number of components is compared first, so that the loop looks up only as many entries of
  // m_veclens as the first step has for this section.
  bool same = static_cast<int32_t>(components.size()) == expected;
  for (size_t i = 0; same && i < components.size(); ++i) {
    same = components[i].veclen == variables.m_veclens[first_component + i];
  }
  if (!same) {
    filter_message(kErrorLog,
                   kUcdStepComponentsError,
                   file.in.path().c_str(), section);
  }
  return same;
}

// Reads the descriptions of a section with `ncomponents` components (the
// count already read) and checks them against the first step's file.
bool read_section_descriptions(const Variables& variables, UcdFile& file, const char* section,
                               int32_t ncomponents, int32_t datatype, int32_t first_component,
                               int32_t expected, std::vector<UcdComponent>& components,
                               int32_t& nkinds) {
  // Running out of memory while the descriptions are built becomes a logged failure of the step
  // instead of an exception that leaves the reader.
  try {
    if (!ucd_read_descriptions(file, section, datatype, ncomponents, components, nkinds)) {
      return false;
    }
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kValuesAllocation);
    return false;
  }
  // This check has to pass before names or values are stored: a longer vector than in the first
  // step would write beyond the kinds reserved in each row.
  return same_components(variables, file, section, first_component, expected, components);
}

// Reads in file order the component count, the datatype, the descriptions and the values, the
// latter straight into the node table. False means that the step failed after a message or a
// failed read.
bool read_node_section(const Mesh& mesh, Variables& variables, UcdFile& file) {
  int32_t ncomponents;
  if (!ucd_read_component_count(file, kUcdNodeSection, ncomponents)) return false;
  filter_message(kRunLog, kUcdStepComponentsReport, ncomponents);
  filter_message(kRunLog, kUcdStepNodesReport,
                 static_cast<long long>(mesh.m_nnodes));
  filter_message(kRunLog, kUcdStepNodeKindsReport, variables.m_nnodekinds);
  // A section without components ends after its count. That is an error only if the first step had
  // node components, hence the comparison with an empty list.
  if (ncomponents == 0) {
    return same_components(variables, file, kUcdNodeSection, 0, variables.m_nnodecomponents, {});
  }
  int32_t datatype;
  if (!ucd_read_datatype(file, kUcdNodeSection, datatype)) return false;
  filter_message(kRunLog, kUcdStepDatatypeReport, datatype);
  std::vector<UcdComponent> components;
  int32_t nkinds;
  if (!read_section_descriptions(variables, file, kUcdNodeSection, ncomponents, datatype, 0,
                                 variables.m_nnodecomponents, components, nkinds)) {
    return false;
  }
  ucd_store_components(variables, 0, 0, components);
  if (datatype == 1) {
    for (const UcdComponent& c : components) {
      filter_message(kRunLog, kUcdComponentNameReport, text16_string(c.name).c_str());
    }
  }
  // Node kinds come first in each row, and the stride of m_nkinds leaves the element kinds behind
  // them untouched. The null lookup makes sparse ids count as positions.
  const ValueTarget target = {kUcdNodeSection, variables.m_values.data(), variables.m_nkinds, mesh.m_nnodes,
                              nullptr};
  return load_values(file, target, datatype, components, nkinds);
}

// The element section, loaded element-major into `elem_values`.
bool read_element_section(const Mesh& mesh, Variables& variables, UcdFile& file,
                          std::vector<float>& elem_values) {
  int32_t ncomponents;
  if (!ucd_read_component_count(file, kUcdElementSection, ncomponents)) return false;
  filter_message(kRunLog, kUcdStepComponentsReport, ncomponents);
  filter_message(kRunLog, kUcdStepElementsReport,
                 static_cast<long long>(mesh.m_nelements));
  filter_message(kRunLog, kUcdStepElementKindsReport, variables.m_nelemkinds);
  // elem_values stays empty here. The caller does not use it, because this check passes only when
  // m_nelemcomponents is 0.
  if (ncomponents == 0) {
    return same_components(variables, file, kUcdElementSection, variables.m_nnodecomponents,
                           variables.m_nelemcomponents, {});
  }
  int32_t datatype;
  if (!ucd_read_datatype(file, kUcdElementSection, datatype)) return false;
  filter_message(kRunLog, kUcdStepDatatypeReport, datatype);
  // The size comes from the first step's kinds, before this step's descriptions are known; the
  // comparison that follows makes sure that they fit it.
  if (!allocate_array(elem_values, mesh.m_nelements * variables.m_nelemkinds, kValuesAllocation)) {
    return false;
  }
  std::vector<UcdComponent> components;
  int32_t nkinds;
  if (!read_section_descriptions(variables, file, kUcdElementSection, ncomponents, datatype,
                                 variables.m_nnodecomponents, variables.m_nelemcomponents, components,
                                 nkinds)) {
    return false;
  }
  // Element components follow those of the nodes: after 2 node components with 4 kinds they start
  // at component 2 and kind 4.
  ucd_store_components(variables, variables.m_nnodecomponents, variables.m_nnodekinds, components);
  // Only the sparse datatypes name elements by id, so the lookup is built for these alone. It must
  // outlive the load, as the target just borrows the pointer.
  std::unique_ptr<NodeIdLookup> element_ids;
  if (datatype == 3 || datatype == 4) {
    try {
      element_ids = std::make_unique<NodeIdLookup>(mesh.m_elemids.data(), mesh.m_nelements,
                                                   NodeIdLookup::kFirstWins);
    } catch (const std::bad_alloc&) {
      report_allocation_failure(kValuesAllocation);
      return false;
    }
  }
  // The rows hold element kinds only, so they have no gaps, and a datatype 1 section without
  // markers can be read in one piece.
  const ValueTarget target = {kUcdElementSection, elem_values.data(), variables.m_nelemkinds,
                              mesh.m_nelements, element_ids.get()};
  return load_values(file, target, datatype, components, nkinds);
}

// A full step file repeats the geometry: the nodes are read again, the
// elements passed over.
bool reread_geometry(Mesh& mesh, const UcdBinaryState& state, UcdFile& file) {
  int32_t nnodes;
  int32_t desc_type;
  if (!ucd_read_value(file, nnodes, kUcdNodeCountPart) ||
      !ucd_read_value(file, desc_type, kUcdNodeLayoutPart)) {
    return false;
  }
  filter_message(kRunLog, kUcdStepNodeCountReport, nnodes);
  filter_message(kRunLog, kUcdStepDescTypeReport, desc_type);
  // The mesh and value arrays keep the sizes of the first geometry, so a different node count must
  // be refused before anything is read into them.
  if (nnodes != mesh.m_nnodes || desc_type != state.m_desctype) {
    filter_message(
        kErrorLog,
        kUcdStepNodesError,
        file.in.path().c_str(), nnodes, desc_type, static_cast<long long>(mesh.m_nnodes),
        state.m_desctype);
    return false;
  }
  // The nodes of the mesh's own file are the mesh's nodes already.
  const bool nodes_held = file.in.path() == state.geometry_file;
  // Skipping and reading must both end at the element count, which is read next. The count is
  // checked against the file before either moves on.
  if (!ucd_check_count(file, nnodes, ucd_node_bytes(desc_type, 1, false), kUcdNodeCountPart) ||
      !(nodes_held ? file.in.skip(ucd_node_bytes(desc_type, nnodes, file.markers), kUcdNodesPart)
                   : ucd_read_nodes(file, desc_type, nnodes, mesh.m_ids.data(), mesh.m_coords.data()))) {
    return false;
  }
  // The flag is set but not cleared here, so one step with unordered node ids leaves the search on
  // for the later steps.
  if (first_unordered_node(mesh.m_ids.data(), mesh.m_nnodes) >= 0) {
    mesh.nodesearch = 1;
    filter_message(kRunLog, kUcdStepNodeSearchReport, mesh.nodesearch);
  }
  // Node positions may differ from step to step, so the box is taken anew from the coordinates now
  // held.
  node_box(mesh.m_coords.data(), mesh.m_nnodes, mesh.m_min, mesh.m_max);
  log_node_box(kUcdStepNodeBoxPrefix, mesh.m_min, mesh.m_max);

  int32_t nelements;
  if (!ucd_read_value(file, nelements, kUcdElementCountPart)) return false;
  // The skips below take their lengths from the mesh and would end at the wrong place if the file
  // had another number of elements.
  if (nelements != mesh.m_nelements) {
    filter_message(kErrorLog, kUcdStepElementsError,
                   file.in.path().c_str(), nelements, static_cast<long long>(mesh.m_nelements));
    return false;
  }
  // The 64-bit count keeps 4 * e from overflowing. For 1000 elements the first three skips are
  // 4000, 4000 and 1000 bytes, as a type takes one byte.
  const int64_t e = mesh.m_nelements;
  return ucd_skip_records(file, 1, 4 * e, kUcdElementIdsPart) &&
         ucd_skip_records(file, 1, 4 * e, kUcdMaterialsPart) &&
         ucd_skip_records(file, 1, e, kUcdElementTypesPart) &&
         ucd_skip_records(file, 1, 4 * mesh.m_connectsize, kUcdConnectivityPart);
}

// The arrays the caller sizes before the steps are read.
[[maybe_unused]] bool step_arrays_ready(const Mesh& mesh, const Variables& variables,
                                        int64_t step_offset) {
  // Only the assert in read_step_file calls this, and a build with NDEBUG drops that call, hence
  // the maybe_unused.
  const size_t kinds = static_cast<size_t>(variables.m_nkinds);
  // The range and null tables have a row per step, and the rows up to this one must exist: offset
  // 2 with 5 kinds needs 15 entries.
  const size_t rows = static_cast<size_t>(step_offset + 1);
  bool ready = step_offset >= 0 && step_offset < variables.m_nsteps &&
               variables.m_values.size() == static_cast<size_t>(mesh.m_nnodes) * kinds &&
               variables.m_value_min.size() >= rows * kinds && variables.m_value_max.size() >= rows * kinds &&
               variables.mt_nulldata.size() >= rows * kinds && variables.mt_nullflag.size() >= rows * kinds;
  // Averaging element values onto the nodes needs the element list of each node, so these arrays
  // matter only when there are element components.
  if (ready && variables.m_nelemcomponents > 0) {
    ready = mesh.m_elem_in_node_count.size() == static_cast<size_t>(mesh.m_nnodes) &&
            mesh.m_elem_in_node_start.size() >= static_cast<size_t>(mesh.m_nnodes);
  }
  return ready;
}

bool read_step_file(const FilterParam& param, Mesh& mesh, Variables& variables, UcdBinaryState& state,
               UcdFile& file, int32_t step) {
  // Step numbers begin at start_step, table rows at 0: with a start_step of 10, step 12 has row 2.
  const int64_t step_offset = step - param.start_step;
  assert(step_arrays_ready(mesh, variables, step_offset));
  int32_t first;
  if (!ucd_read_first_integer(file, first)) return false;
  filter_message(kRunLog, kUcdStepHeaderReport, first);
  // This must be set before anything else is read, since the later reads and skips depend on
  // whether records carry markers.
  file.markers = first == 7;
  const int32_t headfoot = file.markers ? 1 : 0;
  const int64_t f_size = file.in.size();
  // The size computed here goes to the log only; whether the geometry is reread is decided after
  // the header.
  const int64_t geom_size = f_size == state.m_filesize
                                ? 0
                                : ucd_geom_size(state.m_desctype, mesh.m_nnodes, mesh.m_nelements,
                                                mesh.m_connectsize, file.markers);
  filter_message(kRunLog, kUcdStepFilenameReport, file.in.path().c_str());
  filter_message(kRunLog, kUcdStepHeadfootReport, state.m_headfoot);
  filter_message(kRunLog, kUcdStepFileHeadfootReport, headfoot);
  filter_message(kRunLog, kUcdStepFileSizeReport, static_cast<long long>(f_size));
  filter_message(kRunLog, kUcdStepFilesizeReport,
                 static_cast<long long>(state.m_filesize));
  filter_message(kRunLog, kUcdStepGeomSizeReport, static_cast<long long>(geom_size));

  if (!ucd_read_step_header(file, kUcdStepPrefix, state)) return false;
  // The geometry is expected in the first step, in a file as large as the recorded m_filesize, and
  // in one whose use of markers differs from the recorded one. Any other file goes on with the
  // data sections directly.
  const bool full_file =
      step == param.start_step || f_size == state.m_filesize || headfoot != state.m_headfoot;
  if (full_file && !reread_geometry(mesh, state, file)) return false;

  std::vector<float> elem_values;
  // The element section follows the node section in the file, so the node section has to be read
  // to its end first.
  if (!read_node_section(mesh, variables, file) ||
      !read_element_section(mesh, variables, file, elem_values)) {
    return false;
  }
  // The averages fill the element kinds of the node table and must be there before the value
  // ranges of the step are taken.
  if (variables.m_nelemcomponents > 0) average_element_values(mesh, variables, elem_values.data());
  set_step_value_ranges(mesh.m_nnodes, variables, step_offset);
  return true;
}

}  // namespace

bool UcdBinaryReader::read_ucdbin_data(int32_t step, Mesh& mesh, Variables& variables) {
  UcdFile file;
  // The block size parameter sets how many entries the chunked reads handle at a time.
  file.chunk_entries = param_.blocksize;
  const std::string path = ucd_step_file_name(files_, param_, step);
  if (!file.in.open(path)) {
    filter_message(kErrorLog, kOpenError, path.c_str());
    return false;
  }
  return read_step_file(param_, mesh, variables, state_, file, step);
}

// A failure is logged twice: first the cause, where one was reported, then this general line.
bool UcdBinaryReader::read_step(int32_t step, Mesh& mesh, Variables& variables) {
  if (read_ucdbin_data(step, mesh, variables)) return true;
  filter_message(kErrorLog, kUcdReadUcdbinDataError);
  return false;
}

std::vector<std::string> UcdBinaryReader::step_files(int32_t step) const {
  return {ucd_step_file_name(files_, param_, step)};
}

// The file is removed only if the input is temporary and its deletion is also asked for. The name
// is formed as in read_ucdbin_data, so it is the file that was read.
void UcdBinaryReader::step_done(int32_t step) {
  if (param_.temporary_input == 1 && param_.temp_delete == 1)
    remove_written_file(ucd_step_file_name(files_, param_, step));
}

}  // namespace morv
