// The plumbing that the layouts write their sub-volumes with: ranges of
// sub-volumes on several threads, each thread with buffers of its own,
// and parts of joined files gathered and written at their places.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "decompose/subvolumes.h"
#include "io/allocation.h"
#include "io/binary_file.h"
#include "writers/geometry_writer.h"
#include "writers/local_numbers.h"
#include "writers/pass_output.h"
#include "writers/subvolume_ranges.h"

namespace morv {

// Writes the driver's line of a writer that failed; false.
bool write_failed(const char* line);

// The parts of consecutive sub-volumes in a joined file, gathered and
// written a few megabytes at a time: few system calls, and a buffer that
// stays in the cache instead of a whole range's copy in memory.
template <class T>
class PendingPart {
 public:
  // Room for `count` values (zeros) at the end, at `room`, whose place in
  // the file is `offset`: right after the values held, when there are any.
  // False after the allocation message.
  bool extend(int64_t offset, int64_t count, const char* name, T*& room) {
    if (values_.empty()) at_ = offset;
    assert(at_ + static_cast<int64_t>(values_.size() * sizeof(T)) == offset);
    const size_t held = values_.size();
    try {
      values_.resize(held + static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
      report_allocation_failure(name);
      return false;
    }
    room = values_.data() + held;
    return true;
  }
  // Writes what is held once it is a piece's worth, or at the end of a range.
  bool write(PositionedWriter& file, bool range_ends) {
    if (values_.empty() || (!range_ends && values_.size() * sizeof(T) < kPieceBytes)) return true;
    const bool written = file.write_at(at_, values_.data(), values_.size() * sizeof(T));
    values_.clear();
    return written;
  }

 private:
  static constexpr size_t kPieceBytes = size_t{4} << 20;
  std::vector<T> values_;
  int64_t at_ = 0;
};

// What a writing thread keeps from sub-volume to sub-volume.
struct ThreadBuffers {
  // The local numbers of the current sub-volume's nodes, for the geometry.
  std::unique_ptr<LocalNumbers> nodes_trans;
  GeometryBuffers geometry;
  PendingPart<float> coord_part;
  PendingPart<uint32_t> connect_part;
  PendingPart<float> record_part;
};

// The numbering of the geometry writers' nodes for the sub-volumes, with
// the threads it allows; false after the allocation message.
bool plan_numbering(const PassOutput& out, const std::vector<SubVolume>& volumes, int most, NodeNumbering& numbering);

// Tells the progress of a step after each range.
void report_progress(const PassOutput& out, const SubVolumeRange& range);

// Calls write(v, buffers) for the sub-volumes v of `range` in ascending
// order, with buffers.nodes_trans holding the local numbers of v's nodes;
// stops at the first write that fails.
template <class Write>
bool write_numbered_range(const PassOutput& out, const std::vector<SubVolume>& volumes, SubVolumeRange range,
                          NodeNumbering& numbering, ThreadBuffers& buffers, Write write) {
  if (!buffers.nodes_trans) buffers.nodes_trans = std::make_unique<LocalNumbers>(numbering);
  for (int32_t s = range.first; s < range.end; ++s) {
    const SubVolume& v = volumes[s];
    if (!buffers.nodes_trans->set(out.dec, v)) return false;
    if (!write(v, buffers)) return false;
  }
  return true;
}

// Runs write(v, buffers) for every sub-volume, split across `threads`
// threads, with the local numbers of v's nodes when `numbering` is given
// (the geometry), and after each range of sub-volumes finish(range,
// buffers) on the same thread.
template <class Write, class Finish>
bool write_subvolumes(const PassOutput& out, const std::vector<SubVolume>& volumes, int threads,
                      NodeNumbering* numbering, Write write, Finish finish) {
  std::vector<ThreadBuffers> buffers(static_cast<size_t>(threads));
  return run_ranges(
      balanced_ranges(volumes, threads), threads,
      [&](const SubVolumeRange& range, int thread) {
        ThreadBuffers& own = buffers[static_cast<size_t>(thread)];
        if (numbering != nullptr)
          return write_numbered_range(out, volumes, range, *numbering, own, write) && finish(range, own);
        for (int32_t s = range.first; s < range.end; ++s) {
          if (!write(volumes[s], own)) return false;
        }
        return finish(range, own);
      },
      [&](const SubVolumeRange& range) { report_progress(out, range); });
}

inline bool nothing_to_finish(const SubVolumeRange&, ThreadBuffers&) { return true; }

}  // namespace morv
