// The grid file: block count, dimensions, coordinates (iblanks dropped) and
// the extents; then the headers of the step files.
#include <new>

#include "io/filter_message.h"
#include "io/allocation.h"
#include "io/text_format.h"
#include "readers/plot3d/plot3d_dataset.h"

namespace {

const char* const kSource = "filter/filter_io_plot3d/filter_io_plot3d";
const char* const kGridSource = "filter/filter_io_plot3d/filter_io_plot3d_datasetg";
const char* const kBlockSource = "filter/filter_io_plot3d/filter_io_plot3d_coordinateblock";

int32_t read_block_count(filter_io_reader& in, const plot3d_config& grid) {
  if (!grid.useblockcount) return 1;
  int32_t nblocks = 0;
  filter_io_openFBlock(in, 4);
  if (readTuple(in, nblocks) != 0) plot3d_abort("Failed to read grid file block dimensions", __LINE__, kGridSource);
  filter_io_closeFBlock(in);
  if (nblocks < 1) {
    filter_message(kErrorLog, "##ERROR: %s gives a block count of %d \n", in.file.path().c_str(), nblocks);
    plot3d_abort("Failed to read grid file block dimensions", __LINE__, kGridSource);
  }
  return nblocks;
}

// Record 2; every block must have at least one point along each axis.
void read_dimensions(filter_io_reader& in, plot3d_dataset& set) {
  const int64_t count = 3 * static_cast<int64_t>(set.nblocks);
  // The count is checked against the file before anything is sized by it.
  if (!filter_io_fits(in, filter_io_size(in, count, kP3dInt32, 1)))
    plot3d_abort("Failed to read grid file block dimensions", __LINE__, kGridSource);
  std::vector<int32_t> dims;
  if (!allocate_array(dims, count, "block dimensions")) plot3d_abort(kP3dNoMemory, __LINE__, kGridSource);
  try {
    set.blocks.resize(static_cast<size_t>(set.nblocks));
  } catch (const std::bad_alloc&) {
    report_allocation_failure("blocks");
    plot3d_abort(kP3dNoMemory, __LINE__, kGridSource);
  }
  filter_io_openFBlock(in, 4 * count);
  if (filter_io_readBuffer(in, dims.data(), count) != 0)
    plot3d_abort("Failed to read block dimensions", __LINE__, kGridSource);
  filter_io_closeFBlock(in);
  for (int32_t b = 0; b < set.nblocks; ++b) {
    plot3d_block& block = set.blocks[b];
    block.i = dims[3 * b];
    block.j = dims[3 * b + 1];
    block.k = dims[3 * b + 2];
    if (block.i < 1 || block.j < 1 || block.k < 1) {
      filter_message(kErrorLog, "##ERROR: block %d of %s has dimensions %d x %d x %d \n", b, in.file.path().c_str(),
                     block.i, block.j, block.k);
      plot3d_abort("Failed to read block dimensions", __LINE__, kGridSource);
    }
    block.npoints = p3d_product(p3d_product(block.i, block.j), block.k);
  }
}

// The coordinate records of all blocks, checked against the file before the
// first coordinate array is made.
void check_grid_size(const filter_io_reader& in, const plot3d_config& grid, const plot3d_dataset& set) {
  int64_t bytes = 0;
  for (const plot3d_block& block : set.blocks) {
    bytes = p3d_sum(bytes, filter_io_size(in, p3d_product(3, block.npoints), grid.precision, 1));
    if (grid.has_iblanks) bytes = p3d_sum(bytes, filter_io_size(in, block.npoints, kP3dInt32, 0));
  }
  if (!filter_io_fits(in, bytes)) plot3d_abort("Failed to read coordinates", __LINE__, kBlockSource);
}

void read_coordinate_block(filter_io_reader& in, const plot3d_config& grid, plot3d_block& block) {
  const int64_t reals = 3 * block.npoints * p3d_type_size(grid.precision);
  filter_io_openFBlock(in, reals + (grid.has_iblanks ? 4 * block.npoints : 0));
  if (!p3d_varset_make(block.coords, 3, block.npoints, grid.precision)) plot3d_abort(kP3dNoMemory, __LINE__, kBlockSource);
  if (p3d_varset_read(in, block.coords) != 0) plot3d_abort("Failed to read coordinates", __LINE__, kBlockSource);
  // The iblanks share the record and are not used.
  if (grid.has_iblanks && filter_io_readBuffer<int32_t>(in, nullptr, block.npoints) != 0)
    plot3d_abort("Failed to read Iblank information", __LINE__, kBlockSource);
  filter_io_closeFBlock(in);
}

void set_extents(plot3d_dataset& set) {
  for (int32_t b = 0; b < set.nblocks; ++b) {
    p3d_varset& coords = set.blocks[b].coords;
    p3d_varset_extent(coords);
    const p3d_var& x = coords.vars[0];
    const p3d_var& y = coords.vars[1];
    const p3d_var& z = coords.vars[2];
    filter_message(kRunLog, "## block =>[ min_x:%+.5lf   min_y:%+.5lf   min_z:%+.5lf]   \n", x.min, y.min, z.min);
    filter_message(kRunLog, "## block =>[ max_x:%+.5lf   max_y:%+.5lf   max_z:%+.5lf]   \n", x.max, y.max, z.max);
    if (b == 0 || x.min < set.min_x) set.min_x = x.min;
    if (b == 0 || y.min < set.min_y) set.min_y = y.min;
    if (b == 0 || z.min < set.min_z) set.min_z = z.min;
    if (b == 0 || x.max > set.max_x) set.max_x = x.max;
    if (b == 0 || y.max > set.max_y) set.max_y = y.max;
    if (b == 0 || z.max > set.max_z) set.max_z = z.max;
  }
  filter_message(kRunLog, "## All blocks  =>[ min_x:%+.5lf   min_y:%+.5lf   min_z:%+.5lf] \t \n", set.min_x,
                 set.min_y, set.min_z);
  filter_message(kRunLog, "## All blocks  =>[ max_x:%+.5lf   max_y:%+.5lf   max_z:%+.5lf] \t \n", set.max_x,
                 set.max_y, set.max_z);
}

}  // namespace

std::string plot3d_grid_file_name(const FilterParam& param, const plot3d_config& grid) {
  return param.in_dir + "/" + grid.file_prefix + "." + grid.file_suffix;
}

std::string plot3d_step_file_name(const FilterParam& param, const plot3d_config& section, int64_t s) {
  if (param.start_step + param.end_step > 0) {
    return text_format("%s/%s%06lld.%s", param.in_dir.c_str(), section.file_prefix.c_str(),
                       static_cast<long long>(param.start_step + s), section.file_suffix.c_str());
  }
  return text_format("%s/%s.%s", param.in_dir.c_str(), section.file_prefix.c_str(), section.file_suffix.c_str());
}

void plot3d_read_grid(const FilterParam& param, const Plot3dConfiguration& config, plot3d_dataset& set) {
  const plot3d_config& grid = config.coordinate;
  if (!grid.file_given) plot3d_abort("Cannot work without a coordinate data file", __LINE__, kSource);
  set = plot3d_dataset();
  set.nsteps = static_cast<int32_t>(param.end_step - param.start_step + 1);
  filter_message(kRunLog, "=====================================================\n");
  filter_message(kRunLog, "==========       Reading Grid File    G    ==========\n");
  filter_message(kRunLog, "=====================================================\n");

  filter_io_reader in;
  if (!filter_io_open(in, grid, plot3d_grid_file_name(param, grid)))
    plot3d_abort("Failed to open grid file", __LINE__, kGridSource);
  set.nblocks = read_block_count(in, grid);
  read_dimensions(in, set);
  check_grid_size(in, grid, set);
  for (plot3d_block& block : set.blocks) read_coordinate_block(in, grid, block);
  in.file.close();
  set_extents(set);

  if (config.solution.file_given) plot3d_read_solution_headers(param, config.solution, set);
  if (config.function.file_given) plot3d_read_function_headers(param, config.function, set);
}
