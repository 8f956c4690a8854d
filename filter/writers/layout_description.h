// One description of each output layout: the names of its files, how the
// sub-volumes share them, and where each sub-volume's geometry and values
// lie in them. The layouts write by it, the index file records it, and
// morv_inspect reads an output set back by it. Each layout has a file of
// its own (layout_subvolume_files.cpp, layout_groups.cpp,
// layout_joined.cpp) with its description and its writer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "writers/output_names.h"

namespace morv {

class OutputLayout;

// A run of bytes in one file of an output set.
struct FileSpan {
  std::string name;  // in the output folder
  int64_t offset;
  int64_t bytes;
};

// The figures of an output set that its file names and places depend on,
// as the index file records them.
struct LayoutFigures {
  int64_t out_num = 0;  // layout 1: the group files
  int32_t nvolumes = 1;
  int64_t start_step = 0;
  int64_t end_step = 0;
  // Layout 0 over several blocks: the kinds of the temporary files of
  // every step; 0 for none.
  int32_t step_part_kinds = 0;
};

// The nodes and connectivity entries of the sub-volumes, in sub-volume
// order, as sums: entry s counts those of the sub-volumes before s, the
// last entry those of all. A sub-volume without nodes has no connectivity
// in the files.
struct SubVolumeCounts {
  std::vector<int64_t> nodes_at;
  std::vector<int64_t> conns_at;

  int64_t nodes(int32_t s) const { return nodes_at[s + 1] - nodes_at[s]; }
  int64_t conns(int32_t s) const { return conns_at[s + 1] - conns_at[s]; }
};

// The counts of sub-volumes with `nodes[s]` nodes and `conns[s]`
// connectivity entries.
template <class Nodes, class Conns>
SubVolumeCounts count_subvolumes(int32_t nvolumes, Nodes nodes, Conns conns) {
  SubVolumeCounts counts;
  counts.nodes_at.resize(static_cast<size_t>(nvolumes) + 1);
  counts.conns_at.resize(static_cast<size_t>(nvolumes) + 1);
  for (int32_t s = 0; s < nvolumes; ++s) {
    const int64_t n = nodes(s);
    counts.nodes_at[s + 1] = counts.nodes_at[s] + n;
    counts.conns_at[s + 1] = counts.conns_at[s] + (n > 0 ? conns(s) : 0);
  }
  return counts;
}

// How a file name compares with the names of a layout: none of its
// shapes, one of its files for the figures, or shaped like one but with
// numbers that the figures do not give (the file of another run).
enum class NameMatch { kOther, kOwn, kForeign };

// How the files of a layout hold the sub-volumes' parts.
enum class FileSharing {
  // Each sub-volume's geometry, and at each step its descriptor and its
  // values, in files of its own.
  kPerSubVolume,
  // Group files, each with a range of sub-volumes: their geometry, then
  // their values of every step.
  kGroups,
  // One coordinate and one connectivity file of every sub-volume, one value
  // file per step.
  kJoined,
};

// The numbers in a file name, in order.
using NameNumbers = std::vector<int32_t>;

// A name that a layout gives files: what follows the prefix, with a '#'
// for each number; the name made from the numbers; whether the figures
// name the file of those numbers.
struct NamePattern {
  const char* shape;
  std::string (*name)(const OutputNames& names, const NameNumbers& n);
  bool (*own)(const LayoutFigures& figures, const NameNumbers& n);
};

class LayoutDescription {
 public:
  virtual ~LayoutDescription() = default;
  // The layout number that the index file records.
  virtual int32_t code() const = 0;
  // The writer of a pass of `nvolumes` sub-volumes into `out_num` files
  // (file_number); null after its message.
  virtual std::unique_ptr<OutputLayout> make_writer(int64_t out_num, int32_t nvolumes) const = 0;
  // The file_number that the index file records for a run's `out_num`
  // over `nvolumes` sub-volumes: the parameter's, unless the layout deals
  // files by it.
  virtual int64_t file_number(int64_t out_num, int32_t) const { return out_num; }
  // How its files hold the sub-volumes.
  virtual FileSharing sharing() const = 0;
  // Whether the values of several kinds can lie node after node, as the
  // conversion chose; if not, they lie kind after kind.
  virtual bool node_major_values() const = 0;
  // What its files are, as morv_inspect's summary names them.
  virtual std::string summary(const LayoutFigures& figures) const = 0;
  // The files that the geometry and `steps` steps of values take, the
  // index file not counted; in double, as the output's plan is.
  virtual double files(const LayoutFigures& figures, double steps) const = 0;
  // Where the coordinates, the connectivity and, at `step`, the values
  // (`per_node` 4-byte values per node) of sub-volume s lie.
  virtual FileSpan coord_span(const OutputNames& names, const LayoutFigures& figures, const SubVolumeCounts& counts,
                              int32_t s) const = 0;
  virtual FileSpan connect_span(const OutputNames& names, const LayoutFigures& figures,
                                const SubVolumeCounts& counts, int32_t s) const = 0;
  virtual FileSpan value_span(const OutputNames& names, const LayoutFigures& figures, const SubVolumeCounts& counts,
                              int64_t step, int32_t s, int64_t per_node) const = 0;
  // How `name` (in the output folder, the prefix's folders included)
  // compares with the names of the layout's files.
  NameMatch match_name(const OutputNames& names, const LayoutFigures& figures, const std::string& name) const;

 protected:
  // The shapes of the layout's file names.
  virtual const std::vector<NamePattern>& patterns() const = 0;
};

// The layout of file_type `code`, as the index file records it. A number
// that names no layout writes no geometry and no values and is recorded
// as layout 2.
const LayoutDescription& layout_description(int32_t code);

// The layouts, each described in a file of its own.
const LayoutDescription& subvolume_files_layout();
const LayoutDescription& grouped_layout();
const LayoutDescription& joined_layout();

// Whether the step number is one of the figures' steps.
inline bool in_steps(const LayoutFigures& figures, int64_t step) {
  return step >= figures.start_step && step <= figures.end_step;
}

}  // namespace morv
