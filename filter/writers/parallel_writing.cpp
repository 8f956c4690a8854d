#include "writers/parallel_writing.h"

#include "io/filter_message.h"

namespace morv {

// Passing the line as an argument keeps a percent sign in it from being read as a format.
bool write_failed(const char* line) {
  filter_message(kErrorLog, "%s", line);
  return false;
}

bool plan_numbering(const PassOutput& out, const std::vector<SubVolume>& volumes, int most, NodeNumbering& numbering) {
  return numbering.plan(out.dec, volumes, out.mesh.m_nnodes, out.mesh.m_connectsize, most);
}

// The range's end serves as the number done, which holds because ranges are reported in order.
void report_progress(const PassOutput& out, const SubVolumeRange& range) {
  if (out.progress) out.progress(range.end, out.dec.m_nvolumes);
}

}  // namespace morv
