/*
 * Turns the name of an index file into an OutputSet, and then tells where in the data files the
 * geometry and values of a sub-volume lie. load_output_set has to succeed first: it fills the
 * layout, figures and counts that the span functions pass to the layout's description. open_span
 * turns such a place into an open file. values_per_node looks at a descriptor or at a file's size
 * where the layout calls for it, as the index alone gives only the number of kinds.
 */
#include "readback/output_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "io/filter_message.h"
#include "mesh/element_types.h"
#include "writers/layout_groups.h"

namespace morv {

namespace {

// What follows the prefix in the names of the index file and its part.
const std::string kIndexSuffix = OutputNames{}.index_name();
const std::string kPartSuffix = OutputNames{}.index_part_name();

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool regular_file(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The folder and the prefix of an index file named OUT_DIR/PREFIX.qvi.
OutputNames names_of(const std::string& index_path) {
  // out/run.qvi gives the folder out and the prefix run; run.qvi alone gives the current folder.
  // The caller passes the index name and not the part name, because exactly the length of the
  // index suffix is cut off.
  const size_t slash = index_path.rfind('/');
  const std::string file = slash == std::string::npos ? index_path : index_path.substr(slash + 1);
  OutputNames names;
  names.dir = slash == std::string::npos ? "." : index_path.substr(0, slash);
  names.prefix = file.substr(0, file.size() - kIndexSuffix.size());
  return names;
}

// The layout's figures and the sub-volumes' counts, as the index file
// gives them.
void place_subvolumes(OutputSet& set) {
  const IndexFileContents& index = set.index;
  set.layout = &layout_description(index.layout);
  set.figures.out_num = index.out_num;
  set.figures.nvolumes = index.nvolumes;
  set.figures.start_step = index.start_step;
  set.figures.end_step = index.end_step;
  // Connectivity has one entry per element corner, so set.corners must be filled in before this
  // runs. The element count is widened first, so that the product is formed in 64 bits.
  set.counts = count_subvolumes(
      index.nvolumes, [&](int32_t s) { return index.mesh.nodes[s]; },
      [&](int32_t s) { return static_cast<int64_t>(index.mesh.elems[s]) * set.corners; });
}

// Products of the counts of a damaged index file can pass any integer:
// those of a real output set are bounded by what a file system holds.
bool output_fits(const OutputSet& set) {
  const int64_t limit = int64_t{1} << 62;
  const int64_t kinds = std::max<int64_t>(set.index.nkinds, 1);
  // Starting at one keeps the divisor below from being zero when every sub-volume is empty.
  int64_t nodes = 1;
  for (int32_t n : set.index.mesh.nodes) nodes += n;
  // Dividing the limit instead of multiplying the counts keeps the test itself from overflowing.
  // The order matters: the first comparison bounds 4 * kinds * nodes, which the second one then
  // computes as its divisor.
  if (nodes <= limit / (4 * kinds) && set.steps <= limit / (4 * kinds * nodes)) return true;
  filter_message(kErrorLog, "%s is not an index file: its counts imply more than 2^62 bytes of output.\n",
                 set.index_path.c_str());
  return false;
}

}  // namespace

bool load_output_set(const std::string& path, OutputSet& set) {
  std::string index_path = path;
  // Either name leads to the same index_path, from which the part name, the folder and the prefix
  // are derived.
  if (ends_with(path, kPartSuffix)) {
    index_path = path.substr(0, path.size() - kPartSuffix.size()) + kIndexSuffix;
  } else if (!ends_with(path, kIndexSuffix)) {
    filter_message(kErrorLog, "%s is not named OUT_DIR/PREFIX%s.\n", path.c_str(), kIndexSuffix.c_str());
    return false;
  }
  const std::string part_path = index_path.substr(0, index_path.size() - kIndexSuffix.size()) + kPartSuffix;
  // Asking for the part file by its own name leaves complete false, even when a complete index
  // file lies beside it.
  set.complete = path == index_path && regular_file(index_path);
  set.part_beside = set.complete && regular_file(part_path);
  // With neither file, the reader names the one asked for.
  set.index_path = set.complete || !regular_file(part_path) ? path : part_path;
  if (!read_index_file(set.index_path, set.index)) return false;
  // Both ends count, so steps 10 to 14 make 5. output_fits reads this figure, so it has to be set
  // before that call.
  set.steps = static_cast<int64_t>(set.index.end_step) - set.index.start_step + 1;
  if (!output_fits(set)) return false;
  set.names = names_of(index_path);
  set.corners = kUcdNodeCounts[set.index.element_type];
  place_subvolumes(set);
  return true;
}

FileSpan coord_span(const OutputSet& set, int32_t s) {
  return set.layout->coord_span(set.names, set.figures, set.counts, s);
}

FileSpan connect_span(const OutputSet& set, int32_t s) {
  return set.layout->connect_span(set.names, set.figures, set.counts, s);
}

FileSpan value_span(const OutputSet& set, int32_t step, int32_t s, int64_t per_node) {
  return set.layout->value_span(set.names, set.figures, set.counts, step, s, per_node);
}

bool descriptor_veclen(const std::string& text, int64_t& veclen) {
  const std::string key = "<Value veclen=\"";
  const size_t at = text.find(key);
  if (at == std::string::npos) return false;
  const char* digits = text.c_str() + at + key.size();
  char* end = nullptr;
  veclen = std::strtoll(digits, &end, 10);
  // strtoll stops at the first character it can not use, which has to be the closing quote. A
  // quoted 3 gives 3; an empty value, 3x and -1 are refused, though veclen has been overwritten by
  // then.
  return end != digits && *end == '"' && veclen >= 0;
}

namespace {

// Files per sub-volume: the veclen of the first descriptor.
bool descriptor_values_per_node(const OutputSet& set, int64_t& per_node) {
  std::string text;
  if (!read_descriptor(set, set.index.start_step, 0, text)) return false;
  if (descriptor_veclen(text, per_node)) return true;
  // File names count sub-volumes from 1, so the descriptor read above as number 0 is named here
  // with 1.
  filter_message(kErrorLog, "%s has no Value veclen.\n",
                 set.names.path(set.names.kvsml_name(set.index.start_step, 1, set.index.nvolumes)).c_str());
  return false;
}

// Group files: what follows the geometry of the first group with nodes is
// its values of every step.
bool group_values_per_node(const OutputSet& set, int64_t& per_node) {
  // This value stands when no group has nodes, as there is then no file to measure.
  per_node = set.index.nkinds;
  // Groups past the sub-volumes hold no nodes.
  const int64_t held = std::min<int64_t>(set.index.out_num, set.index.nvolumes);
  for (int64_t g = 0; g < held; ++g) {
    const GroupPlace group = group_place(set.figures, set.counts, g);
    if (group.nodes == 0) continue;
    const std::string path = set.names.path(set.names.group_name(g + 1, set.index.out_num));
    BinaryReader in;
    if (!open_file(path, in)) return false;
    // The bytes that one value per node takes over all steps. With 100 nodes and 5 steps that is
    // 2000, so 6000 bytes after the geometry mean 3 values per node.
    const int64_t per_value = 4 * set.steps * group.nodes;
    const int64_t value_bytes = in.size() - group.geometry_bytes;
    // The rest of the file must be a whole number of values, no more than the index has kinds. A
    // file that ends with its geometry passes and gives 0 values per node.
    if (value_bytes < 0 || value_bytes % per_value != 0 || value_bytes / per_value > set.index.nkinds) {
      filter_message(kErrorLog,
                     "%s holds %lld bytes: no number of values per node up to %d fits its %lld nodes in "
                     "%lld steps after its %lld bytes of geometry.\n",
                     path.c_str(), static_cast<long long>(in.size()), set.index.nkinds,
                     static_cast<long long>(group.nodes), static_cast<long long>(set.steps),
                     static_cast<long long>(group.geometry_bytes));
      return false;
    }
    per_node = value_bytes / per_value;
    return true;
  }
  return true;
}

}  // namespace

bool values_per_node(const OutputSet& set, int64_t& per_node) {
  switch (set.layout->sharing()) {
    case FileSharing::kPerSubVolume: return descriptor_values_per_node(set, per_node);
    case FileSharing::kGroups:
      // The size of a group file tells the number of values only when all steps are in it, so a
      // set known by its part file alone is refused and not measured.
      if (set.complete) return group_values_per_node(set, per_node);
      filter_message(kErrorLog, "%s is incomplete: the values its group files hold are not known.\n",
                     set.index_path.c_str());
      return false;
    case FileSharing::kJoined: break;
  }
  per_node = set.index.nkinds;
  return true;
}

bool open_file(const std::string& path, BinaryReader& in) {
  if (in.open(path)) return true;
  filter_message(kErrorLog, "can not open %s.\n", path.c_str());
  return false;
}

bool open_span(const OutputSet& set, const FileSpan& span, BinaryReader& in) {
  const std::string path = set.names.path(span.name);
  if (!open_file(path, in)) return false;
  // Comparing sizes before the seek lets a file that is too short be reported with its figures. On
  // success the reader stands at the first byte of the span, where read_span goes on.
  if (in.size() < span.offset + span.bytes) {
    filter_message(kErrorLog, "%s holds %lld bytes; the index places bytes up to %lld in it.\n", path.c_str(),
                   static_cast<long long>(in.size()), static_cast<long long>(span.offset + span.bytes));
    return false;
  }
  return in.seek(span.offset);
}

bool read_descriptor(const OutputSet& set, int32_t step, int32_t s, std::string& text) {
  // A descriptor is some 900 bytes and the names of three files.
  const int64_t limit = 65536;
  const std::string path = set.names.path(set.names.kvsml_name(step, s + 1, set.index.nvolumes));
  BinaryReader in;
  if (!open_file(path, in)) return false;
  // The size is checked before the text is resized, so that a large file under a descriptor's name
  // is not loaded into memory.
  if (in.size() > limit) {
    filter_message(kErrorLog, "%s holds %lld bytes, more than a descriptor takes.\n", path.c_str(),
                   static_cast<long long>(in.size()));
    return false;
  }
  text.resize(static_cast<size_t>(in.size()));
  return in.read(&text[0], text.size(), "its end");
}

int octree_depth(int64_t nvolumes) {
  int depth = 0;
  // Steps through the powers of 8. 64 is met after 1 and 8 and gives depth 2; 10 lies between 8
  // and 64 and gives -1. So does 0, for which the loop does not start.
  for (int64_t leaves = 1; leaves <= nvolumes; leaves *= 8, ++depth) {
    if (leaves == nvolumes) return depth;
  }
  return -1;
}

}  // namespace morv
