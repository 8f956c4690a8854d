/*
 * Checks the headers of per-step files against the grid, works out where each block starts, and
 * later reads single blocks. The header pass compares the block counts of all steps, if the files
 * have them, but takes dimensions and offsets from step 0 alone, so those offsets are applied to
 * the file of whichever step is asked for. A block read opens its file afresh, moves to the block
 * and checks the remaining size, after which the caller reads the records in file order. What
 * differs between kinds of file comes in through StepFileKind.
 */
#include "readers/plot3d/plot3d_step_files.h"

#include "io/allocation.h"
#include "io/filter_message.h"
#include "readers/plot3d/log_texts.h"
#include "readers/reader_error.h"

namespace morv {

namespace {

// Record 1. False when the read must stop; `counted` false when the count
// itself cannot be read (the caller decides when that stops the read).
bool read_count(Plot3dRecordReader& in, int32_t& count, bool& counted) {
  counted = false;
  if (!open_fblock(in, 4)) return false;
  // A count that cannot be read still gives true, with `counted` false and the record left open.
  // Both uses below then give up this reader, so nothing is read from it afterwards.
  if (!read_tuple(in, count)) return true;
  counted = true;
  return close_fblock(in);
}

// The number of words to skip in a text header: 2 blocks of 3 values with a block count give 1 + 6
// = 7.
int64_t header_ints(const Plot3dFileConfig& section, const StepFileKind& kind, int32_t nblocks) {
  return (section.useblockcount ? 1 : 0) + static_cast<int64_t>(kind.header_values) * nblocks;
}

}  // namespace

bool open_step_file(Plot3dRecordReader& in, const FilterParam& param, const Plot3dFileConfig& section,
                    const StepFileKind& kind, int64_t s) {
  return open_record_file(in, section, plot3d_step_file_name(param, section, s)) ||
         reader_error(kind.open_failure, 26, kind.source);
}

bool read_step_headers(Plot3dRecordReader& first, const FilterParam& param, const Plot3dFileConfig& section,
                       const StepFileKind& kind, const Plot3dDataSet& set, std::vector<int32_t>& values) {
  bool counted = false;
  if (section.useblockcount) {
    // Every file is checked before a count that cannot be read stops the read.
    bool unread = false;
    for (int32_t s = 0; s < set.nsteps; ++s) {
      Plot3dRecordReader in;
      int32_t count = 0;
      if (!open_step_file(in, param, section, kind, s) || !read_count(in, count, counted)) return false;
      // An unreadable count is only noted here, so a later file that cannot be opened or has a
      // different count is reported first.
      if (!counted) {
        unread = true;
        continue;
      }
      if (count != set.nblocks) {
        filter_message(kErrorLog, kPlot3dStepBlockCountError, set.nblocks, count);
        return false;
      }
    }
    if (unread) return reader_error(kind.count_failure, 47, kind.source);
  }

  if (!open_step_file(first, param, section, kind, 0)) return false;
  int32_t dropped = 0;
  if (section.useblockcount) {
    if (!read_count(first, dropped, counted)) return false;
    if (!counted) return reader_error(kind.count_failure, 52, kind.source);
  }
  const int64_t count = static_cast<int64_t>(kind.header_values) * set.nblocks;
  // Checked before allocating, so a block count that the file is too short for ends here and not
  // in a huge allocation.
  if (!file_holds(first, record_bytes(first, count, kPlot3dInt32, 1)))
    return reader_error(kind.header_failure, 55, kind.source);
  // Dimensions that cannot be read stay 0 and fail the comparison with the grid.
  if (!allocate_array(values, count, kPlot3dBlockDimensionsAllocation))
    return reader_error(kPlot3dNoMemoryAbort, 58, kind.source);
  if (!open_fblock(first, 4 * count)) return false;
  (void)read_buffer(first, values.data(), count);
  return close_fblock(first);
}

bool check_step_block(const Plot3dRecordReader& in, const StepFileKind& kind, int32_t b, const int32_t* ijk,
                      const Plot3dGridBlock& grid) {
  if (ijk[0] == grid.i && ijk[1] == grid.j && ijk[2] == grid.k) return true;
  filter_message(kErrorLog, kPlot3dStepBlockDimensionsError, b, in.file.path().c_str(), ijk[0], ijk[1], ijk[2], grid.i,
                 grid.j, grid.k);
  return reader_error(kind.header_failure, 69, kind.source);
}

bool step_block_offsets(const Plot3dRecordReader& first, const Plot3dFileConfig& section, const StepFileKind& kind,
                        const std::vector<int64_t>& reals, int64_t records, std::vector<int64_t>& offsets) {
  const int64_t nblocks = static_cast<int64_t>(reals.size());
  int64_t bytes = 0;
  // The sum saturates at INT64_MAX, so oversized dimensions fail the check below instead of
  // wrapping round to a small total.
  for (int64_t block_reals : reals)
    bytes = plot3d_sum(bytes, record_bytes(first, block_reals, section.precision, records));
  if (!file_holds(first, bytes)) return reader_error(kind.header_failure, 79, kind.source);

  const int64_t c = section.usebytecount ? 4 : 0;
  const int64_t e = plot3d_type_size(section.precision);
  offsets.assign(static_cast<size_t>(nblocks), 0);
  // A record has a byte count on both sides, hence 2 * c. With byte counts, a block count and 2
  // blocks of 3 values, the first record takes 12 bytes and the dimensions record 8 + 24, so block
  // 0 starts at 44.
  int64_t offset = (section.useblockcount ? 2 * c + 4 : 0) + 2 * c + 4 * kind.header_values * nblocks;
  for (int64_t b = 0; b < nblocks; ++b) {
    offsets[b] = offset;
    // Continuing that example, a float32 block of 54 reals in 2 records takes 54 * 4 + 2 * 8 = 232
    // bytes, which puts block 1 at 276.
    offset += reals[b] * e + records * 2 * c;
  }
  return true;
}

bool open_step_block(Plot3dRecordReader& in, const FilterParam& param, const Plot3dFileConfig& section,
                     const StepFileKind& kind, int32_t nblocks, int64_t s, int64_t offset, int64_t reals_before,
                     int64_t reals, int64_t records) {
  if (!open_step_file(in, param, section, kind, s)) return false;
  // The text branch can read the reals as double whatever the file's precision, because the values
  // are dropped and only the position matters.
  if (in.binary) {
    if (!seek_record(in, offset)) return reader_error(kind.block_failure, 97, kind.block_source);
  } else if (!read_buffer<int32_t>(in, nullptr, header_ints(section, kind, nblocks)) ||
             !read_buffer<double>(in, nullptr, reals_before)) {
    return reader_error(kind.block_failure, 100, kind.block_source);
  }
  // Later blocks count as remaining bytes too, so this is a lower bound on the file's size, not an
  // exact fit.
  return file_holds(in, record_bytes(in, reals, section.precision, records)) ||
         reader_error(kind.block_failure, 103, kind.block_source);
}

bool read_step_variables(Plot3dRecordReader& in, const Plot3dFileConfig& section, const StepFileKind& kind,
                         int32_t nvars, int64_t npoints, Plot3dVariableSet& values) {
  // Opening the record first lets a wrong byte count stop the read before any array is allocated
  // for it.
  if (!open_fblock(in, nvars * npoints * plot3d_type_size(section.precision))) return false;
  if (!make_variable_set(values, nvars, npoints, section.precision))
    return reader_error(kPlot3dNoMemoryAbort, 110, kind.block_source);
  if (!read_variable_set(in, values)) return reader_error(kind.block_failure, 111, kind.block_source);
  return close_fblock(in);
}

}  // namespace morv
