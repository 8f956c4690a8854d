#include "readback/verify.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "readback/subvolume_data.h"
#include "io/filter_message.h"
#include "io/text_format.h"
#include "writers/kvsml_writer.h"
#include "writers/layout_groups.h"

namespace morv {

namespace {

// Passed through every check. It refers to the set without owning it, so the set must outlive it.
struct Check {
  const OutputSet& set;
  int64_t problems = 0;
};

// Declared apart from its definition because GCC does not take the attribute there. It lets the
// compiler check the arguments, from the third on, against the format.
void problem(Check& check, const char* format, ...) __attribute__((format(printf, 2, 3)));

void problem(Check& check, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = text_vformat(format, args);
  va_end(args);
  // The finished line goes in as an argument, not as the format, since a path in it may hold a
  // percent sign.
  filter_message(kErrorLog, "%s\n", line.c_str());
  ++check.problems;
}

// Counts a check whose function wrote its own line.
bool counted(Check& check, bool ok) {
  // Counts without printing; calling problem() here would report the same fault twice.
  if (!ok) ++check.problems;
  return ok;
}

const char* index_name(const Check& check) { return check.set.index_path.c_str(); }

// The box that a structured grid gives a sub-volume without nodes.
bool empty_box(const float* box) {
  for (int a = 0; a < 3; ++a) {
    if (box[a] != FLT_MAX || box[3 + a] != -FLT_MAX) return false;
  }
  return true;
}

// The sub-volume boxes are octree leaves of the bounding box, whose outer
// faces are its own, or the extents of a grid's nodes. A uniform grid
// computes its last node from the bounding box in float32 (the start plus
// the count times the spacing), which can pass it by some 2.2 FLT_EPSILON
// times the axis's largest magnitude: up to 4 of them is inside.
bool inside_bounding_box(const IndexMeshPart& mesh, const float* box) {
  for (int a = 0; a < 3; ++a) {
    const double low = mesh.min[a];
    const double high = mesh.max[a];
    const double slack = 4 * FLT_EPSILON * std::max(std::fabs(low), std::fabs(high));
    if (!(low - slack <= box[a] && box[3 + a] <= high + slack)) return false;
  }
  return true;
}

void check_box(Check& check, int32_t s) {
  const IndexMeshPart& mesh = check.set.index.mesh;
  const float* box = &mesh.boxes[6 * static_cast<size_t>(s)];
  if (inside_bounding_box(mesh, box) || (mesh.nodes[s] == 0 && empty_box(box))) return;
  // Nine digits tell every float apart.
  problem(check,
          "%s: the box of sub-volume %d, (%.9g, %.9g, %.9g) to (%.9g, %.9g, %.9g), is not inside the bounding box "
          "(%.9g, %.9g, %.9g) to (%.9g, %.9g, %.9g)",
          index_name(check), s + 1, box[0], box[1], box[2], box[3], box[4], box[5], mesh.min[0], mesh.min[1],
          mesh.min[2], mesh.max[0], mesh.max[1], mesh.max[2]);
}

// Group files deal the sub-volumes out, none left empty. The other
// layouts record file_number as the parameter file gave it, unused: any
// number is theirs.
void check_file_number(Check& check) {
  const IndexFileContents& index = check.set.index;
  if (check.set.layout->file_number(index.out_num, index.nvolumes) != index.out_num)
    problem(check, "%s: %d group files for %d sub-volumes: there are no more groups than sub-volumes",
            index_name(check), index.out_num, index.nvolumes);
}

void check_index(Check& check) {
  const OutputSet& set = check.set;
  const IndexFileContents& index = set.index;
  if (!set.complete)
    problem(check, "%s: incomplete: the run that wrote it did not finish (there is no %s)", index_name(check),
            set.names.path(set.names.index_name()).c_str());
  if (set.part_beside)
    problem(check, "%s: a later run over this output set did not finish: %s is beside it", index_name(check),
            set.names.path(set.names.index_part_name()).c_str());
  if (set.complete && index.ranges.empty() && index.nkinds > 0)
    problem(check, "%s: incomplete: it holds no value ranges, the run that wrote it stopped before its end",
            index_name(check));
  if (octree_depth(index.nvolumes) < 0)
    problem(check, "%s: %d sub-volumes are not the leaves of a complete octree", index_name(check), index.nvolumes);
  int64_t elements = 0;
  for (int32_t s = 0; s < index.nvolumes; ++s) {
    elements += index.mesh.elems[s];
    if ((index.mesh.nodes[s] > 0) != (index.mesh.elems[s] > 0))
      problem(check, "%s: sub-volume %d has %lld nodes and %lld elements: nodes come only with elements",
              index_name(check), s + 1, static_cast<long long>(index.mesh.nodes[s]),
              static_cast<long long>(index.mesh.elems[s]));
    // The mesh's node count may include nodes that no element uses, and a
    // node shared by sub-volumes counts in each: the total bounds every
    // sub-volume's count, not their sum. Its elements are dealt out, each
    // to one sub-volume: their sum is the total.
    if (index.mesh.nodes[s] > index.mesh.nnodes)
      problem(check, "%s: sub-volume %d has %lld nodes, more than the mesh's %lld", index_name(check), s + 1,
              static_cast<long long>(index.mesh.nodes[s]), static_cast<long long>(index.mesh.nnodes));
    check_box(check, s);
  }
  if (elements != index.mesh.nelements)
    problem(check, "%s: the sub-volumes hold %lld elements, the mesh %lld", index_name(check),
            static_cast<long long>(elements), static_cast<long long>(index.mesh.nelements));
  check_file_number(check);
}

// The files the layout has, with the values only when `values`; a damaged
// index file's count past any integer is the largest.
int64_t layout_files(const OutputSet& set, bool values) {
  const double files = set.layout->files(set.figures, static_cast<double>(values ? set.steps : 0));
  return files >= static_cast<double>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(files);
}

// True when `file` is named as the writers name the files of the set's
// prefix and layout, but not one that the index names.
bool unnamed_set_file(const OutputSet& set, const std::string& file) {
  return set.layout->match_name(set.names, set.figures, file) == NameMatch::kForeign;
}

// The folder's entries, and the files in it named like those of the set
// that the index does not name, in name order.
struct FolderContents {
  int64_t entries = 0;
  std::vector<std::string> unnamed;
};

FolderContents read_folder(const OutputSet& set) {
  FolderContents contents;
  if (DIR* folder = opendir(set.names.dir.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      ++contents.entries;
      if (unnamed_set_file(set, entry->d_name)) contents.unnamed.push_back(entry->d_name);
    }
    closedir(folder);
  }
  std::sort(contents.unnamed.begin(), contents.unnamed.end());
  return contents;
}

// True when the file has exactly `bytes` bytes; a problem line otherwise.
bool expect_size(Check& check, const std::string& name, int64_t bytes, const std::string& why) {
  const std::string path = check.set.names.path(name);
  struct stat info;
  // Something else under that name, such as a folder, counts as missing too.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    problem(check, "%s: missing", path.c_str());
    return false;
  }
  if (info.st_size == bytes) return true;
  problem(check, "%s: %lld bytes, where the index implies %lld (%s)", path.c_str(),
          static_cast<long long>(info.st_size), static_cast<long long>(bytes), why.c_str());
  return false;
}

void check_connectivity_of(Check& check, int32_t s) {
  std::vector<uint32_t> connect;
  // The && runs the range check only on a connectivity that was read, so a sub-volume adds at most
  // one problem here.
  counted(check, read_span(check.set, connect_span(check.set, s), "the connectivity", connect) &&
                     check_connectivity(check.set, s, connect));
}

void check_per_subvolume_geometry(Check& check) {
  const OutputSet& set = check.set;
  for (int32_t s = 0; s < set.index.nvolumes; ++s) {
    const int32_t nodes = set.index.mesh.nodes[s];
    expect_size(check, coord_span(set, s).name, coord_span(set, s).bytes,
                text_format("sub-volume %d: %d nodes", s + 1, nodes));
    // The entries are read only when the size is right; a missing or wrongly sized file has had
    // its line already.
    if (expect_size(check, connect_span(set, s).name, connect_span(set, s).bytes,
                    text_format("sub-volume %d: %lld elements of %d corners", s + 1,
                                static_cast<long long>(nodes > 0 ? set.index.mesh.elems[s] : 0),
                                set.corners)))
      check_connectivity_of(check, s);
  }
}

void check_joined_geometry(Check& check) {
  const OutputSet& set = check.set;
  // The joined files hold all sub-volumes one after another, so their sizes are the sums of the
  // spans.
  int64_t coord_bytes = 0;
  int64_t connect_bytes = 0;
  for (int32_t s = 0; s < set.index.nvolumes; ++s) {
    coord_bytes += coord_span(set, s).bytes;
    connect_bytes += connect_span(set, s).bytes;
  }
  expect_size(check, set.names.joined_coord_name(), coord_bytes, "the nodes of every sub-volume");
  // Without the right size the spans may point past the end or at the wrong entries, so the
  // connectivity is left unread. A wrong coordinate size does not stop this, as it is another
  // file.
  if (!expect_size(check, set.names.joined_connect_name(), connect_bytes, "the elements of every sub-volume")) return;
  for (int32_t s = 0; s < set.index.nvolumes; ++s) check_connectivity_of(check, s);
}

// Each group file starts with the range of its sub-volumes,
// holds their geometry, and then, in a complete set, their values of
// every step (`per_node` values per node; negative when not known).
void check_groups(Check& check, int64_t per_node) {
  const OutputSet& set = check.set;
  for (int64_t g = 0; g < set.index.out_num; ++g) {
    const GroupPlace group = group_place(set.figures, set.counts, g);
    const std::string name = set.names.group_name(g + 1, set.index.out_num);
    const std::string path = set.names.path(name);
    BinaryReader in;
    if (!open_file(path, in)) {
      ++check.problems;
      continue;
    }
    int32_t range[2];
    if (!counted(check, in.read(range, sizeof range, "its header"))) continue;
    if (range[0] != group.first || range[1] != group.last)
      problem(check, "%s: its header gives the sub-volumes %d to %d, where the index implies %d to %d", path.c_str(),
              range[0] + 1, range[1] + 1, group.first + 1, group.last + 1);
    const std::string why = text_format("sub-volumes %d to %d: %lld bytes of geometry", group.first + 1,
                                        group.last + 1, static_cast<long long>(group.geometry_bytes));
    if (per_node >= 0) {
      const int64_t values = 4 * per_node * group.nodes * set.steps;
      if (!expect_size(check, name, group.geometry_bytes + values,
                       why + text_format(", %lld steps of %lld values per node", static_cast<long long>(set.steps),
                                         static_cast<long long>(per_node))))
        continue;
    } else if (in.size() < group.geometry_bytes) {
      problem(check, "%s: %lld bytes, fewer than the index implies (%s)", path.c_str(),
              static_cast<long long>(in.size()), why.c_str());
      continue;
    }
    for (int32_t s = group.first; s <= group.last; ++s) check_connectivity_of(check, s);
  }
}

// The first line where the texts differ, from 1.
int first_different_line(const std::string& a, const std::string& b, std::string& line_a, std::string& line_b) {
  size_t at_a = 0;
  size_t at_b = 0;
  for (int line = 1;; ++line) {
    // Both texts move on by one line at a time, which keeps the line numbers in step: "a\nb" and
    // "a\nc" give 2, with b and c as the lines. The search ends at the latest where one of the
    // texts has no further newline.
    const size_t end_a = a.find('\n', at_a);
    const size_t end_b = b.find('\n', at_b);
    line_a = a.substr(at_a, end_a == std::string::npos ? std::string::npos : end_a - at_a);
    line_b = b.substr(at_b, end_b == std::string::npos ? std::string::npos : end_b - at_b);
    if (line_a != line_b || end_a == std::string::npos || end_b == std::string::npos) return line;
    at_a = end_a + 1;
    at_b = end_b + 1;
  }
}

// The descriptor of sub-volume s at `step` is the one the index implies,
// with `per_node` values per node.
void check_descriptor(Check& check, int32_t step, int32_t s, int64_t per_node) {
  const OutputSet& set = check.set;
  std::string text;
  if (!counted(check, read_descriptor(set, step, s, text))) return;
  // Builds the text anew from the index and compares it whole, so that a difference in any line
  // shows. Sub-volumes count from 0 here but from 1 in descriptors and file names, hence s + 1.
  const std::string expected = kvsml_descriptor(set.names, set.index.element_type, step, s + 1, set.index.nvolumes,
                                                set.index.mesh.elems[s], set.index.mesh.nodes[s], per_node);
  if (text == expected) return;
  std::string line;
  std::string expected_line;
  const int number = first_different_line(text, expected, line, expected_line);
  problem(check, "%s: line %d reads \"%s\", where the index implies \"%s\"",
          set.names.path(set.names.kvsml_name(step, s + 1, set.index.nvolumes)).c_str(), number, line.c_str(),
          expected_line.c_str());
}

void check_values(Check& check, int64_t per_node) {
  const OutputSet& set = check.set;
  const IndexFileContents& index = set.index;
  for (int64_t t = index.start_step; t <= index.end_step; ++t) {
    const int32_t step = static_cast<int32_t>(t);
    if (set.layout->sharing() == FileSharing::kJoined) {
      int64_t bytes = 0;
      for (int32_t s = 0; s < index.nvolumes; ++s) bytes += value_span(set, step, s, per_node).bytes;
      expect_size(check, set.names.step_value_name(step), bytes,
                  text_format("step %d: %lld values per node", step, static_cast<long long>(per_node)));
      continue;
    }
    for (int32_t s = 0; s < index.nvolumes; ++s) {
      check_descriptor(check, step, s, per_node);
      expect_size(check, value_span(set, step, s, per_node).name, value_span(set, step, s, per_node).bytes,
                  text_format("sub-volume %d at step %d: %lld nodes of %lld values", s + 1, step,
                              static_cast<long long>(index.mesh.nodes[s]),
                              static_cast<long long>(per_node)));
    }
  }
}

}  // namespace

int verify_output_set(FILE* out, const OutputSet& set) {
  Check check{set};
  check_index(check);
  const bool values = set.complete && (!set.index.ranges.empty() || set.index.nkinds == 0);
  const int64_t files = layout_files(set, values);
  const FolderContents folder = read_folder(set);
  if (files > folder.entries) {
    problem(check, "%s: the index implies %lld files, but the folder holds %lld entries", set.names.dir.c_str(),
            static_cast<long long>(files), static_cast<long long>(folder.entries));
  } else {
    int64_t per_node = -1;
    if (values && !counted(check, values_per_node(set, per_node))) per_node = -1;
    switch (set.layout->sharing()) {
      case FileSharing::kPerSubVolume: check_per_subvolume_geometry(check); break;
      case FileSharing::kGroups: check_groups(check, per_node); break;
      case FileSharing::kJoined: check_joined_geometry(check); break;
    }
    // Group files hold their values after their geometry, checked with it.
    if (values && per_node >= 0 && set.layout->sharing() != FileSharing::kGroups) check_values(check, per_node);
  }
  for (const std::string& file : folder.unnamed)
    problem(check, "%s: not a file of this index, though named like one", set.names.path(file).c_str());
  if (check.problems == 0) {
    std::fprintf(out, "%s: complete and consistent: %d sub-volumes, %lld steps, layout %d\n", index_name(check),
                 set.index.nvolumes, static_cast<long long>(set.steps), set.index.layout);
    return 0;
  }
  std::fprintf(out, "%s: %lld problem%s\n", index_name(check), static_cast<long long>(check.problems),
               check.problems == 1 ? "" : "s");
  return 1;
}

}  // namespace morv
