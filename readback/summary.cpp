/*
 * Turns the index already held in an OutputSet into a text report or a JSON object. Both printers
 * take their derived figures from the same helpers, count_stats above all, so the two forms agree
 * on medians, totals and imbalance. The text form adds remarks where figures do not fit together,
 * while the JSON form gives null for a number it cannot express. Both write straight to the
 * caller's stream and return no status.
 */
#include "readback/summary.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "readback/balance.h"
#include "writers/kvsml_writer.h"

namespace morv {

namespace {

// Stays all zero for an empty list of counts, which the callers print or test like any other
// result.
struct CountStats {
  int64_t min = 0;
  int64_t max = 0;
  double median = 0;
  int64_t total = 0;
};

CountStats count_stats(const std::vector<int64_t>& counts) {
  CountStats stats;
  if (counts.empty()) return stats;
  // Sorts a copy, because the order of the index's own list says which sub-volume each count
  // belongs to.
  std::vector<int64_t> sorted = counts;
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  stats.min = sorted.front();
  stats.max = sorted.back();
  // An odd number of counts has a middle one; an even number takes the mean of the two in the
  // middle: 4, 7, 9, 20 gives (7 + 9) / 2 = 8. The cast makes the sum and the division floating
  // point, so a half is kept.
  stats.median = n % 2 == 1 ? sorted[n / 2] : (static_cast<double>(sorted[n / 2 - 1]) + sorted[n / 2]) / 2;
  for (int64_t c : sorted) stats.total += c;
  return stats;
}

// Goes by elements, not nodes: a sub-volume with a zero element count is empty here.
int64_t empty_subvolumes(const IndexFileContents& index) {
  return std::count(index.mesh.elems.begin(), index.mesh.elems.end(), 0);
}

// The largest element count over the mean: 1 for a perfect balance; 0 for
// a mesh without elements.
double imbalance(const IndexFileContents& index) {
  const CountStats stats = count_stats(index.mesh.elems);
  // Leaves before the division below, which would otherwise be 0 / 0.
  if (stats.total == 0) return 0;
  // The mean is total / nvolumes, so the ratio becomes max * nvolumes / total. Counts of 10, 10,
  // 10 and 30 give 30 * 4 / 60 = 2: the fullest sub-volume holds twice the mean.
  return static_cast<double>(stats.max) * index.nvolumes / static_cast<double>(stats.total);
}

// The mesh's node count bounds every sub-volume's count; its element count
// is their sum.
bool totals_fit(const IndexFileContents& index) {
  // Nodes are compared by their largest count, not their sum, since a node shared by several
  // sub-volumes counts in each.
  return index.mesh.nnodes >= count_stats(index.mesh.nodes).max &&
         index.mesh.nelements == count_stats(index.mesh.elems).total;
}

std::string layout_text(const OutputSet& set) {
  return std::to_string(set.layout->code()) + ": " + set.layout->summary(set.figures);
}

// Why a set has no value ranges, or "" when it has them.
const char* missing_ranges(const OutputSet& set) {
  // A set with no kinds has no ranges to miss, so it gets no remark either.
  if (!set.index.ranges.empty() || set.index.nkinds == 0) return "";
  return ": none, the index file ends after the sub-volume boxes";
}

// The column widths match the "per sub-volume" heading in print_summary; change them together.
void print_counts_row(FILE* out, const char* name, const CountStats& stats) {
  std::fprintf(out, "  %-16s %10lld %10g %10lld %12lld\n", name, static_cast<long long>(stats.min), stats.median,
               static_cast<long long>(stats.max), static_cast<long long>(stats.total));
}

// JSON has no NaN or infinity; a damaged index may hold them.
std::string json_number(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  // Nine significant digits tell every float32 apart, so a box coordinate reads back as the same
  // float.
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string json_string(const std::string& text) {
  std::string quoted = "\"";
  // The unsigned type matters: as a signed char, a UTF-8 byte above 0x7f would be negative and
  // fall into the control character branch below.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      quoted += escaped;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

// The median alone goes through json_number, as it may be a fraction; the integer counts are
// written in full.
std::string json_stats(const CountStats& stats) {
  return "{\"min\": " + std::to_string(stats.min) + ", \"median\": " + json_number(stats.median) +
         ", \"max\": " + std::to_string(stats.max) + ", \"total\": " + std::to_string(stats.total) + "}";
}

template <class T>
std::string json_array(const T* values, size_t count) {
  std::string text = "[";
  // A value that is not finite becomes null instead of being dropped, so later entries keep their
  // positions. A count of 0 gives "[]".
  for (size_t i = 0; i < count; ++i) text += (i == 0 ? "" : ", ") + json_number(values[i]);
  return text + "]";
}

}  // namespace

void print_summary(FILE* out, const OutputSet& set) {
  const IndexFileContents& index = set.index;
  std::fprintf(out, "%s%s\n", set.index_path.c_str(),
               set.complete ? "" : " (incomplete: the run that wrote it did not finish)");
  std::fprintf(out, "  mesh            %lld nodes, %lld elements of type %d (%s)%s\n",
               static_cast<long long>(index.mesh.nnodes), static_cast<long long>(index.mesh.nelements),
               index.element_type, kvsml_cell_type(index.element_type),
               totals_fit(index) ? "" : "; impossible for its sub-volumes (morv_inspect verify tells why)");
  std::fprintf(out, "  layout          %s\n", layout_text(set).c_str());
  std::fprintf(out, "  steps           %d to %d (%lld), %d kinds per node\n", index.start_step, index.end_step,
               static_cast<long long>(set.steps), index.nkinds);
  const int depth = octree_depth(index.nvolumes);
  // A negative depth means that the number of sub-volumes fits no complete octree. The temporary
  // string behind c_str() lives until the end of this full expression, so the pointer is valid
  // throughout the call.
  std::fprintf(out, "  sub-volumes     %d, %s%s; %lld empty\n", index.nvolumes,
               depth < 0 ? "not a complete octree" : "octree depth ",
               depth < 0 ? "" : std::to_string(depth).c_str(), static_cast<long long>(empty_subvolumes(index)));
  std::fprintf(out, "  bounding box    (%g, %g, %g) to (%g, %g, %g)\n", index.mesh.min[0], index.mesh.min[1], index.mesh.min[2],
               index.mesh.max[0], index.mesh.max[1], index.mesh.max[2]);
  std::fprintf(out, "\n  per sub-volume          min     median        max        total\n");
  print_counts_row(out, "nodes", count_stats(index.mesh.nodes));
  print_counts_row(out, "elements", count_stats(index.mesh.elems));
  std::fprintf(out, "  imbalance       %.3g (largest element count over the mean)\n", imbalance(index));

  std::fprintf(out, "\nelements per sub-volume, and how many sub-volumes hold them\n");
  print_histogram(out, element_histogram(index.mesh.elems));

  std::fprintf(out, "\nvalue ranges%s\n", missing_ranges(set));
  // Without ranges, the heading with its reason is the last line of the report.
  if (index.ranges.empty()) return;
  std::fprintf(out, "   step   kind              min              max\n");
  // The ranges are minimum and maximum pairs, kind after kind within each step. With 3 kinds and
  // start step 10, pair i = 7 is step 10 + 7 / 3 = 12 and kind 7 % 3 = 1, with its values at
  // entries 14 and 15.
  for (size_t i = 0; 2 * i < index.ranges.size(); ++i) {
    const long long step = index.start_step + static_cast<long long>(i / index.nkinds);
    std::fprintf(out, "  %5lld  %5lld  %15g  %15g\n", step, static_cast<long long>(i % index.nkinds),
                 index.ranges[2 * i], index.ranges[2 * i + 1]);
  }
}

void print_summary_json(FILE* out, const OutputSet& set) {
  const IndexFileContents& index = set.index;
  const int depth = octree_depth(index.nvolumes);
  std::fprintf(out, "{\n");
  std::fprintf(out, "  \"index\": %s,\n", json_string(set.index_path).c_str());
  std::fprintf(out, "  \"complete\": %s,\n", set.complete ? "true" : "false");
  std::fprintf(out, "  \"nodes\": %lld,\n  \"elements\": %lld,\n", static_cast<long long>(index.mesh.nnodes),
               static_cast<long long>(index.mesh.nelements));
  std::fprintf(out, "  \"element_type\": %d,\n  \"cell_type\": %s,\n", index.element_type,
               json_string(kvsml_cell_type(index.element_type)).c_str());
  std::fprintf(out, "  \"layout\": %d,\n  \"groups\": %d,\n  \"kinds\": %d,\n", index.layout, index.out_num,
               index.nkinds);
  std::fprintf(out, "  \"start_step\": %d,\n  \"end_step\": %d,\n  \"steps\": %lld,\n", index.start_step,
               index.end_step, static_cast<long long>(set.steps));
  // The depth is null, not a negative number, when the sub-volumes form no complete octree.
  std::fprintf(out, "  \"subvolumes\": %d,\n  \"depth\": %s,\n", index.nvolumes,
               depth < 0 ? "null" : std::to_string(depth).c_str());
  std::fprintf(out, "  \"bounding_box\": {\"min\": %s, \"max\": %s},\n", json_array(index.mesh.min, 3).c_str(),
               json_array(index.mesh.max, 3).c_str());
  std::fprintf(out, "  \"nodes_per_subvolume\": %s,\n", json_stats(count_stats(index.mesh.nodes)).c_str());
  std::fprintf(out, "  \"elements_per_subvolume\": %s,\n", json_stats(count_stats(index.mesh.elems)).c_str());
  std::fprintf(out, "  \"empty_subvolumes\": %lld,\n", static_cast<long long>(empty_subvolumes(index)));
  std::fprintf(out, "  \"imbalance\": %s,\n", json_number(imbalance(index)).c_str());
  std::fprintf(out, "  \"histogram\": [");
  const std::vector<HistogramBin> bins = element_histogram(index.mesh.elems);
  for (size_t b = 0; b < bins.size(); ++b) {
    // The comma goes before each bin but the first, as JSON allows none after the last.
    std::fprintf(out, "%s{\"first\": %lld, \"last\": %lld, \"count\": %lld}", b == 0 ? "" : ", ",
                 static_cast<long long>(bins[b].first), static_cast<long long>(bins[b].last),
                 static_cast<long long>(bins[b].count));
  }
  std::fprintf(out, "],\n");
  std::fprintf(out, "  \"subvolume_nodes\": %s,\n", json_array(index.mesh.nodes.data(), index.mesh.nodes.size()).c_str());
  std::fprintf(out, "  \"subvolume_elements\": %s,\n",
               json_array(index.mesh.elems.data(), index.mesh.elems.size()).c_str());
  // One flat list of six numbers per sub-volume, the low corner and then the high one: the box of
  // the third sub-volume starts at entry 12.
  std::fprintf(out, "  \"subvolume_boxes\": %s,\n", json_array(index.mesh.boxes.data(), index.mesh.boxes.size()).c_str());
  std::fprintf(out, "  \"value_ranges\": [");
  // Pairs are numbered as in print_summary, with kinds from 0. An empty list skips the loop, and
  // with it the division by nkinds, and leaves an empty array.
  for (size_t i = 0; 2 * i < index.ranges.size(); ++i) {
    std::fprintf(out, "%s{\"step\": %lld, \"kind\": %lld, \"min\": %s, \"max\": %s}", i == 0 ? "" : ", ",
                 index.start_step + static_cast<long long>(i / index.nkinds),
                 static_cast<long long>(i % index.nkinds), json_number(index.ranges[2 * i]).c_str(),
                 json_number(index.ranges[2 * i + 1]).c_str());
  }
  std::fprintf(out, "]\n}\n");
}

}  // namespace morv
