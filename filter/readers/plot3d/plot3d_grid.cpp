// The grid file: block count, dimensions, coordinates (iblanks dropped) and
// the extents; then the headers of the step files.
#include <new>

#include "io/filter_message.h"
#include "io/allocation.h"
#include "io/text_format.h"
#include "readers/plot3d/log_texts.h"
#include "readers/plot3d/plot3d_dataset.h"
#include "readers/reader_error.h"

namespace morv {

namespace {

// Record 1, or 1 without it.
bool read_block_count(Plot3dRecordReader& in, const Plot3dFileConfig& grid, int32_t& nblocks) {
  // Without a count record the file holds a single block and starts directly with its dimensions.
  nblocks = 1;
  if (!grid.useblockcount) return true;
  nblocks = 0;
  if (!open_fblock(in, 4)) return false;
  if (!read_tuple(in, nblocks)) return reader_error(kPlot3dGridDimensionsAbort, 20, kPlot3dGridSource);
  if (!close_fblock(in)) return false;
  // Zero or negative counts stop here, because the count sizes the arrays that follow and block 0
  // is taken to exist.
  if (nblocks >= 1) return true;
  filter_message(kErrorLog, kPlot3dBlockCountError, in.file.path().c_str(), nblocks);
  return reader_error(kPlot3dGridDimensionsAbort, 24, kPlot3dGridSource);
}

// Record 2; every block must have at least one point along each axis.
bool read_dimensions(Plot3dRecordReader& in, Plot3dDataSet& set) {
  // Widened before multiplying: 1,000,000,000 blocks would give 3,000,000,000 dimensions, more
  // than an int32 holds.
  const int64_t count = 3 * static_cast<int64_t>(set.nblocks);
  // The count is checked against the file before anything is sized by it.
  if (!file_holds(in, record_bytes(in, count, kPlot3dInt32, 1)))
    return reader_error(kPlot3dGridDimensionsAbort, 34, kPlot3dGridSource);
  std::vector<int32_t> dims;
  if (!allocate_array(dims, count, kPlot3dBlockDimensionsAllocation))
    return reader_error(kPlot3dNoMemoryAbort, 36, kPlot3dGridSource);
  try {
    set.blocks.resize(static_cast<size_t>(set.nblocks));
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kPlot3dBlocksAllocation);
    return reader_error(kPlot3dNoMemoryAbort, 41, kPlot3dGridSource);
  }
  if (!open_fblock(in, 4 * count)) return false;
  if (!read_buffer(in, dims.data(), count)) return reader_error(kPlot3dBlockDimensionsAbort, 45, kPlot3dGridSource);
  if (!close_fblock(in)) return false;
  for (int32_t b = 0; b < set.nblocks; ++b) {
    Plot3dGridBlock& block = set.blocks[b];
    block.i = dims[3 * b];
    block.j = dims[3 * b + 1];
    block.k = dims[3 * b + 2];
    // One point along an axis is allowed and gives a block without cells. Anything less would make
    // the point count zero or negative and break the size arithmetic below.
    if (block.i < 1 || block.j < 1 || block.k < 1) {
      filter_message(kErrorLog, kPlot3dBlockDimensionsError, b, in.file.path().c_str(), block.i, block.j, block.k);
      return reader_error(kPlot3dBlockDimensionsAbort, 55, kPlot3dGridSource);
    }
    // The products stop at the int64 maximum instead of wrapping. Three axes of 2147483647 points
    // give about 4.6e18 after the first product and the maximum after the second, which
    // check_grid_size then measures against the file.
    block.npoints = plot3d_product(plot3d_product(block.i, block.j), block.k);
  }
  return true;
}

// The coordinate records of all blocks, checked against the file before the
// first coordinate array is made.
bool check_grid_size(const Plot3dRecordReader& in, const Plot3dFileConfig& grid, const Plot3dDataSet& set) {
  int64_t bytes = 0;
  for (const Plot3dGridBlock& block : set.blocks) {
    // In a framed binary file with float64 reals, a block of 10 x 20 x 5 = 1000 points takes 3000
    // * 8 + 8 = 24008 bytes. A text file is charged two bytes per number, one digit and one
    // separator, which is the least it can use.
    bytes = plot3d_sum(bytes, record_bytes(in, plot3d_product(3, block.npoints), grid.precision, 1));
    // Zero records, because the iblanks sit inside the coordinate record and its framing is
    // already counted. The 1000 points above add 4000 bytes, for 28008 in total.
    if (grid.has_iblanks) bytes = plot3d_sum(bytes, record_bytes(in, block.npoints, kPlot3dInt32, 0));
  }
  return file_holds(in, bytes) || reader_error(kPlot3dCoordinatesAbort, 69, kPlot3dCoordinateBlockSource);
}

// Reads from the current file position, so blocks must be taken in file order.
bool read_coordinate_block(Plot3dRecordReader& in, const Plot3dFileConfig& grid, Plot3dGridBlock& block) {
  // Plain multiplication is enough here, since check_grid_size has already bounded npoints by the
  // size of the file.
  const int64_t reals = 3 * block.npoints * plot3d_type_size(grid.precision);
  // The expected length is the payload without its byte counts. Checking it first means a record
  // of another length stops the read before the block's arrays are made.
  if (!open_fblock(in, reals + (grid.has_iblanks ? 4 * block.npoints : 0))) return false;
  if (!make_variable_set(block.coords, 3, block.npoints, grid.precision))
    return reader_error(kPlot3dNoMemoryAbort, 75, kPlot3dCoordinateBlockSource);
  if (!read_variable_set(in, block.coords))
    return reader_error(kPlot3dCoordinatesAbort, 76, kPlot3dCoordinateBlockSource);
  // The iblanks share the record and are not used.
  if (grid.has_iblanks && !read_buffer<int32_t>(in, nullptr, block.npoints))
    return reader_error(kPlot3dIblanksAbort, 79, kPlot3dCoordinateBlockSource);
  // The position must now be exactly the end of the record, which is why the iblanks are read past
  // even though they are dropped.
  return close_fblock(in);
}

// Runs after all blocks are read and gives both the extents of each block and those of the whole
// set.
void set_extents(Plot3dDataSet& set) {
  for (int32_t b = 0; b < set.nblocks; ++b) {
    Plot3dVariableSet& coords = set.blocks[b].coords;
    // Must come before the comparisons below, which read the min and max it sets.
    set_variable_extents(coords);
    const Plot3dVariableRange& x = coords.vars[0];
    const Plot3dVariableRange& y = coords.vars[1];
    const Plot3dVariableRange& z = coords.vars[2];
    filter_message(kRunLog, kPlot3dBlockMinReport, x.min, y.min, z.min);
    filter_message(kRunLog, kPlot3dBlockMaxReport, x.max, y.max, z.max);
    // Block 0 seeds the extents. Comparing with the initial zeros instead would turn a grid
    // spanning 5 to 9 into one starting at 0.
    if (b == 0 || x.min < set.min_x) set.min_x = x.min;
    if (b == 0 || y.min < set.min_y) set.min_y = y.min;
    if (b == 0 || z.min < set.min_z) set.min_z = z.min;
    if (b == 0 || x.max > set.max_x) set.max_x = x.max;
    if (b == 0 || y.max > set.max_y) set.max_y = y.max;
    if (b == 0 || z.max > set.max_z) set.max_z = z.max;
  }
  filter_message(kRunLog, kPlot3dAllBlocksMinReport, set.min_x, set.min_y, set.min_z);
  filter_message(kRunLog, kPlot3dAllBlocksMaxReport, set.max_x, set.max_y, set.max_z);
}

}  // namespace

std::string plot3d_grid_file_name(const FilterParam& param, const Plot3dFileConfig& grid) {
  return param.in_dir + "/" + grid.file_prefix + "." + grid.file_suffix;
}

std::string plot3d_step_file_name(const FilterParam& param, const Plot3dFileConfig& section, int64_t s) {
  // With both steps zero there is one unnumbered file. Otherwise prefix "flow", suffix "q",
  // start_step 10 and s = 2 give "flow000012.q".
  if (param.start_step + param.end_step > 0) {
    return text_format("%s/%s%06lld.%s", param.in_dir.c_str(), section.file_prefix.c_str(),
                       static_cast<long long>(param.start_step + s), section.file_suffix.c_str());
  }
  return text_format("%s/%s.%s", param.in_dir.c_str(), section.file_prefix.c_str(), section.file_suffix.c_str());
}

bool plot3d_read_grid(const FilterParam& param, const Plot3dConfiguration& config, Plot3dDataSet& set) {
  const Plot3dFileConfig& grid = config.coordinate;
  if (!grid.file_given) return reader_error(kPlot3dNoGridFileAbort, 121, kPlot3dSource);
  // Drops the blocks, step headers and offsets of any earlier read, so an absent section leaves
  // its vectors empty.
  set = Plot3dDataSet();
  // Both ends count: steps 10 to 14 are 5 steps.
  set.nsteps = static_cast<int32_t>(param.end_step - param.start_step + 1);
  filter_message(kRunLog, kPlot3dGridRuleReport);
  filter_message(kRunLog, kPlot3dGridHeadingReport);
  filter_message(kRunLog, kPlot3dGridRuleReport);

  Plot3dRecordReader in;
  if (!open_record_file(in, grid, plot3d_grid_file_name(param, grid)))
    return reader_error(kPlot3dGridOpenAbort, 130, kPlot3dGridSource);
  // The order matters: the count sizes the dimensions, and the dimensions give the bytes that are
  // checked before any coordinates are read.
  if (!read_block_count(in, grid, set.nblocks) || !read_dimensions(in, set) || !check_grid_size(in, grid, set))
    return false;
  for (Plot3dGridBlock& block : set.blocks) {
    if (!read_coordinate_block(in, grid, block)) return false;
  }
  in.file.close();
  set_extents(set);

  // The step files come after the grid because their headers are checked against its blocks.
  if (config.solution.file_given && !plot3d_read_solution_headers(param, config.solution, set)) return false;
  return !config.function.file_given || plot3d_read_function_headers(param, config.function, set);
}

}  // namespace morv
