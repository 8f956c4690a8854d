#include "run/filter_convert.h"

#include <omp.h>

#include <cfloat>
#include <cstring>
#include <new>

#include "readers/avs_field/avs_field.h"
#include "io/binary_file.h"
#include "mesh/conversion_state.h"
#include "decompose/distribution.h"
#include "io/filter_message.h"
#include "writers/geometry_writer.h"
#include "writers/kvsml_writer.h"
#include "mesh/node_id_lookup.h"
#include "decompose/node_sets.h"
#include "decompose/octree.h"
#include "writers/index_file.h"
#include "io/allocation.h"
#include "readers/stl/stl_reader.h"
#include "io/text_format.h"
#include "readers/ucd_ascii/ucd_ascii.h"
#include "readers/ucd_binary/ucd_binary.h"
#include "writers/value_writer.h"

namespace {

// Every stage below returns true to go on. A stage that fails has written
// its line to the error log; the driver then stops where it is.
bool fail(const char* line) {
  filter_message(kErrorLog, "%s", line);
  return false;
}

bool ucd_ascii_input(const FilterContext& ctx) {
  return !ctx.Fparam.ucd_inp.empty() && ctx.m_multi_element == 0 && ctx.m_ucdbin == 0;
}

bool structured_input(const FilterContext& ctx) {
  return ctx.Fparam.struct_grid != 0 || ctx.Fparam.input_format == 4;
}

bool read_ucd_geometry(FilterContext& ctx) {
  filter_message(kRunLog, "|||| Fparam.ucd_inp : %s, m_multi_element : %d\n",
                 ctx.Fparam.ucd_inp.c_str(), ctx.m_multi_element);
  if (ucd_ascii_input(ctx)) {
    filter_message(kRunLog, "||   read ucd ascii data start.\n");
    if (find_ucd_inp_step(ctx, 1) != 0 || read_ucd_ascii_geom(ctx) != 0 ||
        read_ucd_ascii_value(ctx, -1) != 0)
      return fail("read_ucdbin_geom error.\n");
    rewind_ucd_inp_file(ctx);
    filter_message(kRunLog, "||   read ucd ascii data  end.\n");
  } else {
    filter_message(kRunLog, "||   read ucd binary data start.\n");
    if (read_ucdbin_geom(ctx) != 0) return fail("read_ucdbin_geom error.\n");
    filter_message(kRunLog, "||   read ucd binary data end.\n");
  }
  return true;
}

bool read_stl_geometry(FilterContext& ctx) {
  if (ctx.Fparam.input_format == 2) {
    filter_message(kRunLog, "INPUT IS STL ASCII.\n");
    if (stl_ascii_read_geom(ctx) != 0) return fail("stl_ascii_read_geom error in filter_convert .\n");
  } else {
    filter_message(kRunLog, "INPUT IS STL BINARY.\n");
    if (stl_bin_read_geom(ctx) != 0) return fail("stl_bin_read_geom error in filter_convert .\n");
  }
  filter_message(kRunLog, "INPUT IS STL.\n");
  if (setup_stl_geom(ctx) != 0) return fail("setup_stl_geom error.\n");
  return true;
}

bool read_geometry(FilterContext& ctx) {
  if (ctx.Fparam.struct_grid) {
    if (read_filter_fld(ctx) != 0) return fail("read_filter_fld error.\n");
    return true;
  }
  // The connectivity offsets of a mixed mesh are built by the first stage
  // that walks it element by element.
  return ctx.Fparam.input_format == 2 || ctx.Fparam.input_format == 3 ? read_stl_geometry(ctx)
                                                                       : read_ucd_geometry(ctx);
}

// n_layer from elem_ave: the smallest depth whose average number of
// elements per sub-volume is at most elem_ave.
void choose_depth(FilterContext& ctx) {
  FilterParam& p = ctx.Fparam;
  if (p.n_layer_set == 0 && p.elem_ave >= 1) {
    int64_t volumes = 1;
    for (int64_t layer = 0; layer <= 8; ++layer, volumes *= 8) {
      if (ctx.m_nelements / volumes <= p.elem_ave) {
        p.n_layer = layer;
        break;
      }
    }
  }
  // A negative depth would give a tree of no nodes; the tree of one
  // sub-volume is what it asks for.
  if (p.n_layer < 0) p.n_layer = 0;
  ctx.m_nvolumes = 1;
  for (int64_t layer = 0; layer < p.n_layer; ++layer) ctx.m_nvolumes *= 8;
}

// Connectivity entries hold node ids: each becomes the number of the first
// node with that id, 0 when no node has it (the decomposition rejects 0).
bool node_search(FilterContext& ctx) {
  std::vector<int32_t> numbers;
  try {
    NodeIdLookup lookup(ctx.m_ids.data(), ctx.m_nnodes, NodeIdLookup::kFirstWins);
    numbers.resize(ctx.m_connections.size());
    const int32_t* ids = ctx.m_connections.data();
    const int64_t count = static_cast<int64_t>(numbers.size());
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < count; ++i) numbers[i] = lookup.number(ids[i]);
  } catch (const std::bad_alloc&) {
    report_allocation_failure("m_connections");
    return fail("connect_osrt error.\n");
  }
  ctx.m_connections.swap(numbers);
  ctx.Fparam.nodesearch = 0;
  return true;
}

// Node coordinates of an irregular grid before its real coordinates are
// read: the grid indices, so that the octree divides index space.
void set_index_coordinates(FilterContext& ctx) {
  const FilterParam& p = ctx.Fparam;
  ctx.m_min[0] = ctx.m_min[1] = ctx.m_min[2] = 0;
  ctx.m_max[0] = static_cast<float>(p.dim1 - 1);
  ctx.m_max[1] = static_cast<float>(p.dim2 - 1);
  ctx.m_max[2] = static_cast<float>(p.dim3 - 1);
  float* coords = ctx.m_coords.data();
#pragma omp parallel for schedule(static)
  for (int64_t k = 0; k < p.dim3; ++k) {
    for (int64_t j = 0; j < p.dim2; ++j) {
      for (int64_t i = 0; i < p.dim1; ++i) {
        float* xyz = coords + 3 * (i + p.dim1 * j + p.dim1 * p.dim2 * k);
        xyz[0] = static_cast<float>(i);
        xyz[1] = static_cast<float>(j);
        xyz[2] = static_cast<float>(k);
      }
    }
  }
}

bool read_grid_coordinates(FilterContext& ctx) {
  if (read_struct_grid(ctx, ctx.numpe, ctx.mype) != 0) return fail("can not read struct grid.).\n");
  return true;
}

// The state a structured reader does not fill: element type, coordinates,
// cell origins, component tables.
bool set_up_structured(FilterContext& ctx) {
  const FilterParam& p = ctx.Fparam;
  ctx.m_element_type = p.ndim == 2 ? kQuadrilateral : kHexahedron;
  const bool ucd_like = p.avsucd == 1 || p.datasettype == 3;
  if (!allocate_array(ctx.m_coords, 3 * ctx.m_nnodes, "coords")) return false;
  if ((p.nodesearch == 1 || ucd_like) &&
      !allocate_array(ctx.m_ids, ctx.m_nnodes, "ids"))
    return false;
  if (ucd_like && (!allocate_array(ctx.m_elemids, ctx.m_nelements, "elemids") ||
                   !allocate_array(ctx.m_materials, ctx.m_nelements, "materials") ||
                   !allocate_array(ctx.m_elemtypes, ctx.m_nelements, "elemtypes")))
    return false;
  const char* tables = "nulldatas";
  if (!allocate_array(ctx.m_names, ctx.m_ncomponents, tables) ||
      !allocate_array(ctx.m_units, ctx.m_ncomponents, tables) ||
      !allocate_array(ctx.m_veclens, ctx.m_ncomponents, tables) ||
      !allocate_array(ctx.m_nullflags, ctx.m_nkinds, tables) ||
      !allocate_array(ctx.m_nulldatas, ctx.m_nkinds, tables))
    return false;
  if (!ctx.m_veclens.empty()) ctx.m_veclens[0] = 1;
  if (set_etc(ctx) != 0) return fail("set_etc error.\n");

  if (p.ndim == 3 && p.field.find("irregular") != std::string::npos) {
    set_index_coordinates(ctx);
    return true;
  }
  if (!read_grid_coordinates(ctx)) return false;
  std::memcpy(ctx.m_min, p.min_ext, sizeof ctx.m_min);
  std::memcpy(ctx.m_max, p.max_ext, sizeof ctx.m_max);
  return true;
}

void log_statistics(const FilterContext& ctx) {
  filter_message(kRunLog, "  total number of grids       : %10lld\n",
                 static_cast<long long>(ctx.m_nnodes));
  filter_message(kRunLog, "  total number of elements    : %10lld\n",
                 static_cast<long long>(ctx.m_nelements));
  filter_message(kRunLog, "  total number of sub-volumes : %10d\n", ctx.m_nvolumes);
  filter_message(kRunLog, "  total number of steps       : %10d\n", ctx.m_nsteps);
  filter_message(kRunLog, "  min.x                       : %f\n", ctx.m_min[0]);
  filter_message(kRunLog, "  min.y                       : %f\n", ctx.m_min[1]);
  filter_message(kRunLog, "  min.z                       : %f\n", ctx.m_min[2]);
  filter_message(kRunLog, "  max.x                       : %f\n", ctx.m_max[0]);
  filter_message(kRunLog, "  max.y                       : %f\n", ctx.m_max[1]);
  filter_message(kRunLog, "  max.z                       : %f\n", ctx.m_max[2]);
}

// Layout 1: the sub-volumes are dealt to the out_num group files like
// cards, and each file receives a contiguous range in sub-volume order.
bool build_group_table(FilterContext& ctx) {
  FilterParam& p = ctx.Fparam;
  if (p.out_num < 0) {
    filter_message(kErrorLog, "file_number %lld is negative.\n", static_cast<long long>(p.out_num));
    return false;
  }
  if (p.out_num == 0) p.out_num = ctx.m_nvolumes;
  const char* failure = "m_vol_num";
  if (!allocate_array(ctx.m_file_vol_first, p.out_num, failure) ||
      !allocate_array(ctx.m_file_vol_last, p.out_num, failure))
    return false;
  const int64_t per_file = ctx.m_nvolumes / p.out_num;
  const int64_t extra = ctx.m_nvolumes % p.out_num;
  int64_t first = 0;
  for (int64_t k = 0; k < p.out_num; ++k) {
    const int64_t count = per_file + (k < extra ? 1 : 0);
    ctx.m_file_vol_first[k] = static_cast<int32_t>(first);
    ctx.m_file_vol_last[k] = static_cast<int32_t>(first + count - 1);
    first += count;
  }
  return true;
}

// The distribution sizes the per-element leaves, the cell origins and the
// counts and lists of the sub-volumes itself.
bool distribute(FilterContext& ctx) {
  if (structured_input(ctx)) {
    if (distribution_structure(ctx) != 0) return fail("distribution_structure error.\n");
  } else if (distribution_unstructure(ctx) != 0) {
    return fail("distribution_unstructure error.\n");
  }
  return true;
}

bool set_up_node_sets(FilterContext& ctx) {
  if (ctx.Fparam.struct_grid && ctx.Fparam.ndim == 3 && !read_grid_coordinates(ctx)) return false;
  // The node lists start empty: count_in_subvolumes sizes them once to
  // exactly what the sub-volumes hold, so they need no shrinking after.
  ctx.prov_len = 0;
  if (!allocate_array(ctx.m_nodes_trans, ctx.m_nnodes, "m_nodes_trans")) return false;

  filter_message(kRunLog, "|||| set sub-volume informations start.\n");
  int64_t rank_nodes = 0;
  int64_t rank_elems = 0;
  if (count_in_subvolumes(ctx, rank_nodes, rank_elems) != 0)
    return fail("count_in_subvolume error.\n");
  filter_message(kRunLog, "     rank_nodes  : %lld, rank_elems  : %lld\n",
                 static_cast<long long>(rank_nodes), static_cast<long long>(rank_elems));
  filter_message(kRunLog, "|||| set sub-volume informations end.\n");
  ctx.prov_len_e = rank_elems;
  ctx.m_subvolume_elist = {};
  ctx.m_subvolume_elist_start = {};
  return true;
}

// One sub-volume with its place in the shared node and element lists.
struct SubVolume {
  int32_t index;
  int32_t leaf;
  int64_t nodes;
  int64_t elems;
  int64_t node_offset;
  int64_t elem_offset;
};

// Walks the sub-volumes in ascending order with running offsets.
class SubVolumeWalk {
 public:
  explicit SubVolumeWalk(const FilterContext& ctx) : ctx_(ctx) {}
  SubVolume next() {
    SubVolume v;
    v.index = index_;
    v.leaf = static_cast<int32_t>(ctx_.m_octree_nodes - ctx_.m_nvolumes + index_);
    v.nodes = ctx_.m_nodes_per_subvolume[index_];
    v.elems = ctx_.m_elems_per_subvolume[index_];
    v.node_offset = node_offset_;
    v.elem_offset = elem_offset_;
    node_offset_ += v.nodes;
    elem_offset_ += v.elems;
    ++index_;
    return v;
  }

 private:
  const FilterContext& ctx_;
  int32_t index_ = 0;
  int64_t node_offset_ = 0;
  int64_t elem_offset_ = 0;
};

// Layouts 1 and 2: the connectivity and coordinates of a sub-volume with
// nodes, gathered into the two buffers.
bool gather_geometry(FilterContext& ctx, const SubVolume& v) {
  if (!allocate_geometry_buffers(ctx, v.nodes, ctx.m_conns_per_subvolume[v.index])) return false;
  if (set_geom(ctx, v.leaf, v.nodes, v.elems, v.node_offset, v.elem_offset) != 0)
    return fail("set_geom error.\n");
  return true;
}

// The layout-2 record of one sub-volume: the buffer of the sub-volume
// before is reused, its size and zeros set anew.
bool zeroed_buffer(std::vector<float>& buffer, int64_t count) {
  try {
    buffer.assign(static_cast<size_t>(count), 0.0f);
  } catch (const std::bad_alloc&) {
    report_allocation_failure("m_subvolume_value");
    return false;
  }
  return true;
}

bool write_buffer(BinaryWriter& file, const std::vector<float>& coords) {
  return file.write(coords.data(), coords.size() * sizeof(float));
}

bool write_buffer(BinaryWriter& file, const std::vector<uint32_t>& connect) {
  return file.write(connect.data(), connect.size() * sizeof(uint32_t));
}

bool number_nodes(FilterContext& ctx, const SubVolume& v) {
  if (set_node_in_subvolume(ctx, v.nodes, v.node_offset) != 0)
    return fail("set_node_in_subvolume error.\n");
  return true;
}

bool write_geometry_per_subvolume(FilterContext& ctx) {
  filter_message(kRunLog, "|||| output (file_type=0) start.\n");
  SubVolumeWalk walk(ctx);
  for (int32_t s = 0; s < ctx.m_nvolumes; ++s) {
    SubVolume v = walk.next();
    if (!number_nodes(ctx, v)) return false;
    if (write_geom(ctx, s + 1, ctx.m_nvolumes, v.leaf, v.elems, v.nodes, v.node_offset,
                   v.elem_offset) != 0)
      return fail("write_geom error.\n");
  }
  filter_message(kRunLog, "|||| output (file_type=0) end.\n");
  return true;
}

bool write_geometry_joined(FilterContext& ctx) {
  filter_message(kRunLog, "|||| output (file_type=2) start.\n");
  const FilterParam& p = ctx.Fparam;
  BinaryWriter coord;
  BinaryWriter connect;
  if (!coord.open(p.out_dir + "/" + p.out_prefix + "_coord.dat") ||
      !connect.open(p.out_dir + "/" + p.out_prefix + "_connect.dat"))
    return false;
  SubVolumeWalk walk(ctx);
  for (int32_t s = 0; s < ctx.m_nvolumes; ++s) {
    SubVolume v = walk.next();
    if (!number_nodes(ctx, v)) return false;
    if (v.nodes < 1) continue;
    if (!gather_geometry(ctx, v) || !write_buffer(coord, ctx.m_subvolume_coord) ||
        !write_buffer(connect, ctx.m_subvolume_connect))
      return false;
  }
  if (!coord.close() || !connect.close()) return false;
  filter_message(kRunLog, "|||| output (file_type=2) end.\n");
  return true;
}

bool write_geometry_grouped(FilterContext& ctx) {
  filter_message(kRunLog, "|||| output (file_type=1) start.\n");
  SubVolumeWalk walk(ctx);
  for (int64_t g = 0; g < ctx.Fparam.out_num; ++g) {
    BinaryWriter file;
    const int32_t range[2] = {ctx.m_file_vol_first[g], ctx.m_file_vol_last[g]};
    if (!file.open(group_file_name(ctx, g + 1)) || !file.write(range, sizeof range)) return false;
    for (int32_t s = range[0]; s <= range[1]; ++s) {
      SubVolume v = walk.next();
      if (!number_nodes(ctx, v)) return false;
      if (v.nodes < 1) continue;
      if (!gather_geometry(ctx, v) || !write_buffer(file, ctx.m_subvolume_connect) ||
          !write_buffer(file, ctx.m_subvolume_coord))
        return false;
    }
    if (!file.close()) return false;
  }
  filter_message(kRunLog, "|||| output (file_type=1) end.\n");
  return true;
}

// Structured grids: each leaf box becomes the extent of the nodes its
// sub-volume holds (an empty sub-volume gets the empty box +max..-max).
void set_structured_leaf_boxes(FilterContext& ctx) {
  SubVolumeWalk walk(ctx);
  for (int32_t s = 0; s < ctx.m_nvolumes; ++s) {
    SubVolume v = walk.next();
    float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int64_t i = 0; i < v.nodes; ++i) {
      const float* xyz = &ctx.m_coords[3 * static_cast<int64_t>(ctx.m_subvolume_nodes[v.node_offset + i])];
      for (int a = 0; a < 3; ++a) {
        if (xyz[a] < low[a]) low[a] = xyz[a];
        if (xyz[a] > high[a]) high[a] = xyz[a];
      }
    }
    tree_node& leaf = ctx.m_octree[v.leaf];
    std::memcpy(leaf.min, low, sizeof low);
    std::memcpy(leaf.max, high, sizeof high);
  }
}

bool write_geometry(FilterContext& ctx) {
  const int8_t file_type = ctx.Fparam.file_type;
  bool written = file_type == 0   ? write_geometry_per_subvolume(ctx)
                 : file_type == 2 ? write_geometry_joined(ctx)
                 : file_type == 1 ? write_geometry_grouped(ctx)
                                  : true;
  if (!written) return false;
  ctx.m_nodes_trans = {};
  ctx.m_subvolume_trans = {};
  ctx.m_subvolume_elems = {};
  if (ctx.Fparam.avsucd == 1 || ctx.Fparam.datasettype == 3) ctx.m_cell_origin = {};
  ctx.m_subvolume_coord = {};
  ctx.m_subvolume_connect = {};
  if (ctx.Fparam.struct_grid) set_structured_leaf_boxes(ctx);

  filter_message(kRunLog, "|||| output qvi file start.\n");
  if (write_qvi(ctx, ctx.m_min, ctx.m_max) != 0) return fail("write_qvi error.\n");
  filter_message(kRunLog, "|||| output qvi file end.\n");
  return true;
}

bool prepare_steps(FilterContext& ctx) {
  const int64_t ranges = static_cast<int64_t>(ctx.m_nsteps) * ctx.m_nkinds;
  if (!allocate_array(ctx.m_value_min, ranges, "m_value_min") ||
      !allocate_array(ctx.m_value_max, ranges, "m_value_min") ||
      !allocate_array(ctx.mt_nulldata, ranges, "mt_nulldata") ||
      !allocate_array(ctx.mt_nullflag, ranges, "mt_nullflag") ||
      !allocate_array(ctx.m_values, ctx.m_nnodes * ctx.m_nkinds, "values"))
    return false;
  filter_message(kRunLog, "|||| m_nelemcomponents.\n");
  if (ctx.m_nelemcomponents > 0) {
    const char* failure = "m_elem_in_node_count";
    if (!allocate_array(ctx.m_elem_in_node_count, ctx.m_nnodes, failure) ||
        !allocate_array(ctx.m_elem_in_node_start, ctx.m_nnodes, failure))
      return false;
    if (set_element_in_node(ctx) != 0) return fail("set_element_in_node error.\n");
  }
  if (ctx.Fparam.struct_grid) {
    ctx.m_value_files.clear();
    ctx.m_value_files.resize(static_cast<size_t>(ctx.m_nkinds));
  }
  return true;
}

// Loads the values of step S into m_values and the step's ranges.
bool read_step(FilterContext& ctx, int32_t step) {
  const FilterParam& p = ctx.Fparam;
  if (p.input_format == 2 || p.input_format == 3) {
    // A surface carries no variables: its one scalar is the smallest
    // positive normal float everywhere.
    filter_message(kRunLog, "ENTER STL BRANCH.\n");
    std::fill(ctx.m_values.begin(), ctx.m_values.end(), FLT_MIN);
    return true;
  }
  if (p.struct_grid) {
    int read = p.in_prefix.empty() ? read_fld_values(ctx, static_cast<int>(step - p.start_step))
                                   : read_step_file_values(ctx, step);
    return read == 0 || fail("read_variables_per_step error.\n");
  }
  if (ucd_ascii_input(ctx)) {
    if (find_ucd_inp_step(ctx, step) != 0) return fail("read_ucdbin_data error.\n");
    if ((ctx.m_inp_mode == 1 || (ctx.m_inp_mode == 2 && step == p.start_step)) &&
        skip_ucd_ascii_geom(ctx) != 0)
      return fail("read_ucdbin_data error.\n");
    return read_ucd_ascii_value(ctx, step) == 0 || fail("read_ucdbin_data error.\n");
  }
  return read_ucdbin_data(ctx, step) == 0 || fail("read_ucdbin_data error.\n");
}

bool write_step_per_subvolume(FilterContext& ctx, int32_t step) {
  SubVolumeWalk walk(ctx);
  for (int32_t s = 0; s < ctx.m_nvolumes; ++s) {
    SubVolume v = walk.next();
    filter_message(kRunLog, " ||| volm_loop    : %d\n", s);
    filter_message(kRunLog, " ||| subvolume_id : %d\n", v.leaf);
    filter_message(kRunLog, " |||  subvolume_elems : %lld\n", static_cast<long long>(v.elems));
    filter_message(kRunLog, " |||  subvolume_nodes : %lld\n", static_cast<long long>(v.nodes));
    filter_message(kRunLog, " |||  subvolume_conns : %d\n", ctx.m_conns_per_subvolume[s]);
    if (write_kvsml_xmls(ctx, step, s + 1, ctx.m_nvolumes, v.elems, v.nodes) != 0)
      return fail("write_kvsml_xmls error.\n");
    if (write_kvsml_value(ctx, step, s + 1, ctx.m_nvolumes, v.nodes, v.node_offset) != 0)
      return fail("write_kvsml_value error.\n");
  }
  return true;
}

bool write_step_joined(FilterContext& ctx, int32_t step) {
  const FilterParam& p = ctx.Fparam;
  BinaryWriter file;
  if (!file.open(text_format("%s/%s_%05d_value.dat", p.out_dir.c_str(), p.out_prefix.c_str(), step)))
    return false;
  SubVolumeWalk walk(ctx);
  for (int32_t s = 0; s < ctx.m_nvolumes; ++s) {
    SubVolume v = walk.next();
    if (!zeroed_buffer(ctx.m_subvolume_value, v.nodes * ctx.m_nkinds)) return false;
    if (set_value(ctx, v.nodes, v.node_offset) != 0) return fail("set_value error.\n");
    if (!write_buffer(file, ctx.m_subvolume_value)) return false;
  }
  ctx.m_subvolume_value = {};
  return file.close();
}

bool write_step_grouped(FilterContext& ctx) {
  SubVolumeWalk walk(ctx);
  for (int64_t g = 0; g < ctx.Fparam.out_num; ++g) {
    for (int32_t s = ctx.m_file_vol_first[g]; s <= ctx.m_file_vol_last[g]; ++s) {
      SubVolume v = walk.next();
      if (write_value_per_vol(ctx, static_cast<int32_t>(g), v.nodes, v.node_offset) != 0)
        return fail("write_value_per_vol error.\n");
    }
  }
  return true;
}

bool convert_steps(FilterContext& ctx) {
  if (!prepare_steps(ctx)) return false;
  const FilterParam& p = ctx.Fparam;
  for (int64_t s = p.start_step; s <= p.end_step; ++s) {
    const int32_t step = static_cast<int32_t>(s);
    filter_message(kRunLog, ":::: time_step %d start.\n", step);
    filter_message(kRunLog, "|||| read variable data start.\n");
    if (!read_step(ctx, step)) return false;
    filter_message(kRunLog, "|||| read variable data end.\n");
    bool written = p.file_type == 0   ? write_step_per_subvolume(ctx, step)
                   : p.file_type == 2 ? write_step_joined(ctx, step)
                   : p.file_type == 1 ? write_step_grouped(ctx)
                                      : true;
    if (!written) return false;
    filter_message(kRunLog, ":::: time_step %d end.\n", step);
  }
  if (write_qvi_value(ctx) != 0) return fail("write_qvi_value error.\n");
  filter_message(kRunLog, "Fparam.file_type %d\n", p.file_type);
  filter_message(kRunLog, "mpidiv_v         %d\n", 1);
  return true;
}

// One conversion pass: read, decompose, write the geometry, convert the
// steps.
bool run_pass(FilterContext& ctx) {
  if (!read_geometry(ctx)) return false;
  choose_depth(ctx);
  ctx.m_nsteps = static_cast<int32_t>(ctx.Fparam.end_step - ctx.Fparam.start_step + 1);
  ctx.m_last_value_step = -1;
  filter_message(kRunLog, "#### m_nsteps         = %d, m_nvolumes  = %d\n", ctx.m_nsteps,
                 ctx.m_nvolumes);
  filter_message(kRunLog, "#### m_ncomponents    = %d, m_nkinds    = %d\n", ctx.m_ncomponents,
                 ctx.m_nkinds);
  filter_message(kRunLog, "#### m_nnodecomponents= %d, m_nnodekinds= %d\n",
                 ctx.m_nnodecomponents, ctx.m_nnodekinds);
  filter_message(kRunLog, "#### m_nelemcomponents= %d, m_nelemkinds= %d\n",
                 ctx.m_nelemcomponents, ctx.m_nelemkinds);

  if (!ctx.Fparam.struct_grid && ctx.Fparam.nodesearch == 1 && !node_search(ctx)) return false;
  if (ctx.Fparam.struct_grid && !set_up_structured(ctx)) return false;
  log_statistics(ctx);

  if (create_tree_struct(ctx.Fparam.n_layer, ctx.m_min, ctx.m_max, ctx.m_octree_nodes,
                         ctx.m_octree) != 0)
    return fail("create_tree_struct error.\n");
  if (ctx.Fparam.file_type == 1 && !build_group_table(ctx)) return false;
  if (!distribute(ctx) || !set_up_node_sets(ctx)) return false;
  return write_geometry(ctx) && convert_steps(ctx);
}

}  // namespace

int filter_convert(FilterContext& ctx) {
  reset_state(ctx);
  ctx.numpe = 1;
  ctx.mype = 0;
  std::memset(ctx.m_types, 0, sizeof ctx.m_types);
  ctx.m_ucdbin = 1;

  filter_message(kRunLog, "\n\n");
  filter_message(kRunLog, "#### numpe   : %3d, mype   : %3d\n", ctx.numpe, ctx.mype);
#pragma omp parallel
  filter_message(kRunLog, "#### Thread parallel : %d / %d\n", omp_get_thread_num(),
                 omp_get_num_threads());

  if (!ctx.Fparam.ucd_inp.empty() && read_ucd_inp_file(ctx) != 0) {
    filter_message(kErrorLog, "read_ucd_inp_file error.\n");
    return 0;
  }
  ctx.m_multi_element = ctx.Fparam.mult_element_type;
  if (!ctx.Fparam.struct_grid && ctx.m_multi_element == 1) {
    filter_message(kErrorLog,
                   "multi_element_type = 1: the split of a mixed mesh by element type is not "
                   "supported yet.\n");
    return 0;
  }
  if (run_pass(ctx)) reset_state(ctx);
  return 0;
}
