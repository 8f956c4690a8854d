#include "readers/plot3d/plot3d_step_files.h"

#include "io/allocation.h"
#include "io/filter_message.h"
#include "readers/reader_error.h"

namespace {

// Record 1. False when the read must stop; `counted` false when the count
// itself cannot be read (the caller decides when that stops the read).
bool read_count(filter_io_reader& in, int32_t& count, bool& counted) {
  counted = false;
  if (!filter_io_openFBlock(in, 4)) return false;
  if (!readTuple(in, count)) return true;
  counted = true;
  return filter_io_closeFBlock(in);
}

int64_t header_ints(const plot3d_config& section, const StepFileKind& kind, int32_t nblocks) {
  return (section.useblockcount ? 1 : 0) + static_cast<int64_t>(kind.header_values) * nblocks;
}

}  // namespace

bool open_step_file(filter_io_reader& in, const FilterParam& param, const plot3d_config& section,
                    const StepFileKind& kind, int64_t s) {
  return filter_io_open(in, section, plot3d_step_file_name(param, section, s)) ||
         reader_error(kind.open_failure, 26, kind.source);
}

bool read_step_headers(filter_io_reader& first, const FilterParam& param, const plot3d_config& section,
                       const StepFileKind& kind, const plot3d_dataset& set, std::vector<int32_t>& values) {
  bool counted = false;
  if (section.useblockcount) {
    // Every file is checked before a count that cannot be read stops the read.
    bool unread = false;
    for (int32_t s = 0; s < set.nsteps; ++s) {
      filter_io_reader in;
      int32_t count = 0;
      if (!open_step_file(in, param, section, kind, s) || !read_count(in, count, counted)) return false;
      if (!counted) {
        unread = true;
        continue;
      }
      if (count != set.nblocks) {
        filter_message(kErrorLog, "ERROR: Number of blocks not matching: %i != %i \n", set.nblocks, count);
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
  if (!filter_io_fits(first, filter_io_size(first, count, kP3dInt32, 1)))
    return reader_error(kind.header_failure, 55, kind.source);
  // Dimensions that cannot be read stay 0 and fail the comparison with the grid.
  if (!allocate_array(values, count, "block dimensions")) return reader_error(kP3dNoMemory, 58, kind.source);
  if (!filter_io_openFBlock(first, 4 * count)) return false;
  (void)filter_io_readBuffer(first, values.data(), count);
  return filter_io_closeFBlock(first);
}

bool check_step_block(const filter_io_reader& in, const StepFileKind& kind, int32_t b, const int32_t* ijk,
                      const plot3d_block& grid) {
  if (ijk[0] == grid.i && ijk[1] == grid.j && ijk[2] == grid.k) return true;
  filter_message(kErrorLog, "##ERROR: block %d of %s has dimensions %d x %d x %d, the grid block %d x %d x %d \n", b,
                 in.file.path().c_str(), ijk[0], ijk[1], ijk[2], grid.i, grid.j, grid.k);
  return reader_error(kind.header_failure, 69, kind.source);
}

bool step_block_offsets(const filter_io_reader& first, const plot3d_config& section, const StepFileKind& kind,
                        const std::vector<int64_t>& reals, int64_t records, std::vector<int64_t>& offsets) {
  const int64_t nblocks = static_cast<int64_t>(reals.size());
  int64_t bytes = 0;
  for (int64_t block_reals : reals)
    bytes = p3d_sum(bytes, filter_io_size(first, block_reals, section.precision, records));
  if (!filter_io_fits(first, bytes)) return reader_error(kind.header_failure, 79, kind.source);

  const int64_t c = section.usebytecount ? 4 : 0;
  const int64_t e = p3d_type_size(section.precision);
  offsets.assign(static_cast<size_t>(nblocks), 0);
  int64_t offset = (section.useblockcount ? 2 * c + 4 : 0) + 2 * c + 4 * kind.header_values * nblocks;
  for (int64_t b = 0; b < nblocks; ++b) {
    offsets[b] = offset;
    offset += reals[b] * e + records * 2 * c;
  }
  return true;
}

bool open_step_block(filter_io_reader& in, const FilterParam& param, const plot3d_config& section,
                     const StepFileKind& kind, int32_t nblocks, int64_t s, int64_t offset, int64_t reals_before,
                     int64_t reals, int64_t records) {
  if (!open_step_file(in, param, section, kind, s)) return false;
  if (in.binary) {
    if (!filter_io_seek(in, offset)) return reader_error(kind.block_failure, 97, kind.block_source);
  } else if (!filter_io_readBuffer<int32_t>(in, nullptr, header_ints(section, kind, nblocks)) ||
             !filter_io_readBuffer<double>(in, nullptr, reals_before)) {
    return reader_error(kind.block_failure, 100, kind.block_source);
  }
  return filter_io_fits(in, filter_io_size(in, reals, section.precision, records)) ||
         reader_error(kind.block_failure, 103, kind.block_source);
}

bool read_step_variables(filter_io_reader& in, const plot3d_config& section, const StepFileKind& kind,
                         int32_t nvars, int64_t npoints, p3d_varset& values) {
  if (!filter_io_openFBlock(in, nvars * npoints * p3d_type_size(section.precision))) return false;
  if (!p3d_varset_make(values, nvars, npoints, section.precision))
    return reader_error(kP3dNoMemory, 110, kind.block_source);
  if (!p3d_varset_read(in, values)) return reader_error(kind.block_failure, 111, kind.block_source);
  return filter_io_closeFBlock(in);
}
