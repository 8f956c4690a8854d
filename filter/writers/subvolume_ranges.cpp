#include "writers/subvolume_ranges.h"

#include <algorithm>

namespace morv {

namespace {

// A range's log records wait until the ranges before it are written, a few
// megabytes of them at most (OrderedLogs): ranges of at most this many
// sub-volumes, whose lines are a few hundred bytes each, keep those of a
// deep octree from filling that while threads are still at work.
const int32_t kMostRangeVolumes = 512;

}  // namespace

std::vector<SubVolume> list_subvolumes(const Decomposition& dec) {
  std::vector<SubVolume> volumes(static_cast<size_t>(dec.m_nvolumes));
  SubVolumeWalk walk(dec);
  for (SubVolume& v : volumes) v = walk.next();
  return volumes;
}

// With most = 8, 32 sub-volumes use 8 threads and 31 use one.
int writing_threads(int64_t nvolumes, int most) {
  // Each thread needs a few sub-volumes, or the work is better split
  // inside the sub-volumes.
  return nvolumes >= 4 * static_cast<int64_t>(most) ? most : 1;
}

std::vector<SubVolumeRange> balanced_ranges(const std::vector<SubVolume>& volumes, int threads) {
  const int32_t count = static_cast<int32_t>(volumes.size());
  if (threads <= 1) return {{0, count}};
  int64_t total = 0;
  for (const SubVolume& v : volumes) total += 1 + v.nodes + v.conns;
  const int64_t ranges = std::min<int64_t>(count, 8 * static_cast<int64_t>(threads));
  const int64_t share = (total + ranges - 1) / ranges;
  std::vector<SubVolumeRange> result;
  int32_t first = 0;
  int64_t work = 0;
  for (int32_t s = 0; s < count; ++s) {
    work += 1 + volumes[s].nodes + volumes[s].conns;
    if (work >= share || s + 1 - first == kMostRangeVolumes || s + 1 == count) {
      result.push_back({first, s + 1});
      first = s + 1;
      work = 0;
    }
  }
  return result;
}

std::vector<SubVolumeRange> even_ranges(int32_t count, int threads) {
  if (threads <= 1) return {{0, count}};
  const int64_t ranges = std::min<int64_t>(
      count, std::max<int64_t>(8 * static_cast<int64_t>(threads), (count + kMostRangeVolumes - 1) / kMostRangeVolumes));
  std::vector<SubVolumeRange> result;
  for (int64_t r = 0; r < ranges; ++r)
    result.push_back({static_cast<int32_t>(count * r / ranges), static_cast<int32_t>(count * (r + 1) / ranges)});
  return result;
}

}  // namespace morv
