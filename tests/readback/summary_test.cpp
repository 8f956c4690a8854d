// morv_inspect summary of a small conversion, as text, JSON and SVG.
#include <gtest/gtest.h>

#include "conversion_fixture.h"
#include "test_support.h"

namespace {

// Relative to the test's temporary folder, and printed in this form as the first line of the text
// summary.
const char kIndex[] = "out/run.qvi";

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // Moves on by one character after a match, so overlapping matches count too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(Summary, Text) {
  TempDir dir;
  ASSERT_EQ(convert_tetra_box(dir, {"file_type=1", "file_number=3"}).status, 0);
  RunResult run = run_inspect(dir.path(), {"summary", kIndex});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The numbers can be checked by hand. The element counts of the sub-volumes are 1, 1, 1, 1, 5,
  // 5, 7 and 19: the median is (1 + 5) / 2 = 3, and the imbalance is 19 over the mean 40 / 8 = 5,
  // so 3.8. The longest bar has 40 marks for 4 sub-volumes, hence 10 marks for each. The node
  // total of 59 exceeds the mesh's 27 because sub-volumes share nodes.
  EXPECT_EQ(run.out, R"(out/run.qvi
  mesh            27 nodes, 40 elements of type 4 (tetrahedra)
  layout          1: 3 group files of geometry and values
  steps           0 to 1 (2), 2 kinds per node
  sub-volumes     8, octree depth 1; 0 empty
  bounding box    (0, 0, 0) to (2, 2, 2)

  per sub-volume          min     median        max        total
  nodes                     4          6         17           59
  elements                  1          3         19           40
  imbalance       3.8 (largest element count over the mean)

elements per sub-volume, and how many sub-volumes hold them
  1-2          ######################################## 4
  3-4                                                   0
  5-6          ####################                     2
  7-8          ##########                               1
  9-10                                                  0
  11-12                                                 0
  13-14                                                 0
  15-16                                                 0
  17-18                                                 0
  19           ##########                               1

value ranges
   step   kind              min              max
      0      0                0                6
      0      1              0.5             19.5
      1      0                1                7
      1      1              1.5             20.5
)");
}

TEST(Summary, IncompleteSetHasNoRanges) {
  TempDir dir;
  ASSERT_EQ(convert_tetra_box(dir, {"file_type=2"}).status, 0);
  // Keeps 60 bytes of header and 32 bytes for each of the 8 sub-volumes, 316 in all, so the cut
  // falls right after the boxes and before the value ranges.
  write_file(dir / "out/run.qvi.part", read_file(dir / kIndex).substr(0, 60 + 32 * 8));
  // Only the .part file is left, yet the summary is still asked for run.qvi and has to find the
  // other by itself.
  std::remove((dir / kIndex).c_str());
  RunResult run = run_inspect(dir.path(), {"summary", kIndex});
  EXPECT_EQ(run.status, 0);
  // rfind from position 0 can match only at the start, so this tests the first line.
  EXPECT_EQ(run.out.rfind("out/run.qvi.part (incomplete: the run that wrote it did not finish)\n", 0), 0u);
  EXPECT_NE(run.out.find("\nvalue ranges: none, the index file ends after the sub-volume boxes\n"), std::string::npos);
}

// Totals that no set can have are printed, and marked.
TEST(Summary, MarksImpossibleTotals) {
  // The first case puts the node total at 16, fewer than the 17 nodes of the largest sub-volume;
  // the second puts the element total far above the 40 that the sub-volumes hold together. Both
  // still exit with 0, as the summary only marks them.
  const struct {
    size_t offset;  // of the total in the index
    int32_t total;
    const char* line;
  } cases[] = {
      {0, 16, "  mesh            16 nodes, 40 elements of type 4 (tetrahedra); impossible for its sub-volumes "
              "(morv_inspect verify tells why)\n"},
      {4, 0x7fffffff, "  mesh            27 nodes, 2147483647 elements of type 4 (tetrahedra); impossible for its "
                      "sub-volumes (morv_inspect verify tells why)\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ASSERT_EQ(convert_tetra_box(dir, {"file_type=2"}).status, 0);
    std::string index = read_file(dir / kIndex);
    // Overwrites four bytes in place, so the index keeps its length and only the total changes.
    index.replace(c.offset, sizeof c.total, reinterpret_cast<const char*>(&c.total), sizeof c.total);
    write_file(dir / kIndex, index);
    RunResult run = run_inspect(dir.path(), {"summary", kIndex});
    EXPECT_EQ(run.status, 0) << c.line;
    EXPECT_NE(run.out.find("\n" + std::string(c.line)), std::string::npos) << run.out;
  }
}

TEST(Summary, JsonAndSvg) {
  TempDir dir;
  ASSERT_EQ(convert_tetra_box(dir, {"file_type=0"}).status, 0);
  RunResult run = run_inspect(dir.path(), {"summary", "--json", "--svg", "balance.svg", kIndex});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The last fragment includes the closing brackets, so the range of step 1, kind 1 must be the
  // final entry.
  for (const char* line : {"  \"complete\": true,\n", "  \"subvolumes\": 8,\n  \"depth\": 1,\n",
                           "  \"elements_per_subvolume\": {\"min\": 1, \"median\": 3, \"max\": 19, \"total\": 40},\n",
                           "  \"histogram\": [{\"first\": 1, \"last\": 2, \"count\": 4}, {\"first\": 3, \"last\": 4, "
                           "\"count\": 0}, ",
                           "{\"step\": 1, \"kind\": 1, \"min\": 1.5, \"max\": 20.5}]\n}\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  // Two steps with two kinds each.
  EXPECT_EQ(occurrences(run.out, "\"step\": "), 4u);
  const std::string svg = read_file(dir / "balance.svg");
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  // The 10 bins include six without sub-volumes, which get a bar element too.
  EXPECT_EQ(occurrences(svg, "fill=\"#4c78a8\""), 10u);  // one bar per bin
  EXPECT_NE(svg.find(">run: elements per sub-volume (8 sub-volumes)</text>"), std::string::npos);
}

}  // namespace
