/*
 * Checks the headers of per-step PLOT3D files against the grid and brings a reader to the values
 * of one block at one step. read_step_headers leaves step 0's file just past its dimensions
 * record, where step_block_offsets needs it to measure the remaining bytes. Those offsets later
 * take open_step_block to a block in a binary file, and read_step_variables reads on from the
 * position the reader has reached. The reader, offsets and values belong to the caller, and
 * nothing is kept here between calls.
 */
#include "readers/plot3d/plot3d_step_files.h"

#include "io/allocation.h"
#include "io/filter_message.h"
#include "readers/reader_abort.h"

namespace {

// Record 1. False when it cannot be read.
bool read_count(filter_io_reader& in, int32_t& count) {
  filter_io_openFBlock(in, 4);
  // A failure leaves the record open, so the reader is of no further use; both calls in
  // read_step_headers give it up.
  if (readTuple(in, count) != 0) return false;
  filter_io_closeFBlock(in);
  return true;
}

// For a block count and 2 blocks of 3 values this is 1 + 3 * 2 = 7, the integers a text file has
// before its first block.
int64_t header_ints(const plot3d_config& section, const StepFileKind& kind, int32_t nblocks) {
  return (section.useblockcount ? 1 : 0) + static_cast<int64_t>(kind.header_values) * nblocks;
}

}  // namespace

void open_step_file(filter_io_reader& in, const FilterParam& param, const plot3d_config& section,
                    const StepFileKind& kind, int64_t s) {
  if (!filter_io_open(in, section, plot3d_step_file_name(param, section, s)))
    plot3d_abort(kind.open_failure, __LINE__, kind.source);
}

void read_step_headers(filter_io_reader& first, const FilterParam& param, const plot3d_config& section,
                       const StepFileKind& kind, const plot3d_dataset& set, std::vector<int32_t>& values) {
  if (section.useblockcount) {
    // Every file is checked before a count that cannot be read ends the run.
    bool unread = false;
    for (int32_t s = 0; s < set.nsteps; ++s) {
      filter_io_reader in;
      open_step_file(in, param, section, kind, s);
      int32_t count = 0;
      if (!read_count(in, count)) {
        unread = true;
        continue;
      }
      if (count != set.nblocks) {
        filter_message(kErrorLog, "ERROR: Number of blocks not matching: %i != %i \n", set.nblocks, count);
        reader_stop();
      }
    }
    if (unread) plot3d_abort(kind.count_failure, __LINE__, kind.source);
  }

  open_step_file(first, param, section, kind, 0);
  int32_t dropped = 0;
  // The count was already compared with the grid in the loop above; reading it again moves `first`
  // on to the dimensions record.
  if (section.useblockcount && !read_count(first, dropped)) plot3d_abort(kind.count_failure, __LINE__, kind.source);
  const int64_t count = static_cast<int64_t>(kind.header_values) * set.nblocks;
  if (!filter_io_fits(first, filter_io_size(first, count, kP3dInt32, 1)))
    plot3d_abort(kind.header_failure, __LINE__, kind.source);
  // Dimensions that cannot be read stay 0 and fail the comparison with the grid.
  if (!allocate_array(values, count, "block dimensions"))
    plot3d_abort(kP3dNoMemory, __LINE__, kind.source);
  filter_io_openFBlock(first, 4 * count);
  filter_io_readBuffer(first, values.data(), count);
  filter_io_closeFBlock(first);
}

void check_step_block(const filter_io_reader& in, const StepFileKind& kind, int32_t b, const int32_t* ijk,
                      const plot3d_block& grid) {
  if (ijk[0] == grid.i && ijk[1] == grid.j && ijk[2] == grid.k) return;
  filter_message(kErrorLog, "##ERROR: block %d of %s has dimensions %d x %d x %d, the grid block %d x %d x %d \n", b,
                 in.file.path().c_str(), ijk[0], ijk[1], ijk[2], grid.i, grid.j, grid.k);
  plot3d_abort(kind.header_failure, __LINE__, kind.source);
}

std::vector<int64_t> step_block_offsets(const filter_io_reader& first, const plot3d_config& section,
                                        const StepFileKind& kind, const std::vector<int64_t>& reals,
                                        int64_t records) {
  const int64_t nblocks = static_cast<int64_t>(reals.size());
  int64_t bytes = 0;
  // The sum saturates, so sizes too large to add up fail the check below instead of wrapping
  // round. The plain arithmetic of the offsets runs only after that check.
  for (int64_t block_reals : reals)
    bytes = p3d_sum(bytes, filter_io_size(first, block_reals, section.precision, records));
  if (!filter_io_fits(first, bytes)) plot3d_abort(kind.header_failure, __LINE__, kind.source);

  const int64_t c = section.usebytecount ? 4 : 0;
  const int64_t e = p3d_type_size(section.precision);
  std::vector<int64_t> offsets(static_cast<size_t>(nblocks));
  // With byte counts, a block count and 2 blocks of 3 values: 12 + 8 + 24 = 44. A first block of
  // 54 float64 reals in 2 records takes 432 + 16 bytes, which puts the second at 492.
  int64_t offset = (section.useblockcount ? 2 * c + 4 : 0) + 2 * c + 4 * kind.header_values * nblocks;
  for (int64_t b = 0; b < nblocks; ++b) {
    offsets[b] = offset;
    offset += reals[b] * e + records * 2 * c;
  }
  return offsets;
}

void open_step_block(filter_io_reader& in, const FilterParam& param, const plot3d_config& section,
                     const StepFileKind& kind, int32_t nblocks, int64_t s, int64_t offset, int64_t reals_before,
                     int64_t reals, int64_t records) {
  open_step_file(in, param, section, kind, s);
  if (in.binary) {
    if (!filter_io_seek(in, offset)) plot3d_abort(kind.block_failure, __LINE__, kind.block_source);
  } else if (filter_io_readBuffer<int32_t>(in, nullptr, header_ints(section, kind, nblocks)) != 0 ||
             filter_io_readBuffer<double>(in, nullptr, reals_before) != 0) {
    plot3d_abort(kind.block_failure, __LINE__, kind.block_source);
  }
  // Needed for each step, since step_block_offsets measured only step 0's file and this one may be
  // shorter.
  if (!filter_io_fits(in, filter_io_size(in, reals, section.precision, records)))
    plot3d_abort(kind.block_failure, __LINE__, kind.block_source);
}

void read_step_variables(filter_io_reader& in, const plot3d_config& section, const StepFileKind& kind,
                         int32_t nvars, int64_t npoints, p3d_varset& values) {
  // Opened before the array is made, so that a byte count at odds with the dimensions ends the run
  // before memory is taken.
  filter_io_openFBlock(in, nvars * npoints * p3d_type_size(section.precision));
  if (!p3d_varset_make(values, nvars, npoints, section.precision))
    plot3d_abort(kP3dNoMemory, __LINE__, kind.block_source);
  if (p3d_varset_read(in, values) != 0) plot3d_abort(kind.block_failure, __LINE__, kind.block_source);
  filter_io_closeFBlock(in);
}
