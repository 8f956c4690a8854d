/*
 * Checks the element type helpers: the node count table, the mapping from type index to code, the
 * log lines of the type counts and the turning of 16-byte texts into strings.
 */
#include "mesh/element_types.h"

#include <gtest/gtest.h>

#include "test_support.h"

using namespace morv;

namespace {

TEST(ElementTypes, NodeCountTables) {
  EXPECT_EQ(std::vector<int32_t>(kUcdNodeCounts, kUcdNodeCounts + 16),
            (std::vector<int32_t>{1, 2, 3, 4, 4, 5, 6, 8, 3, 6, 8, 10, 13, 15, 20, 0}));
}

TEST(ElementTypes, TypeIndexToCode) {
  for (int t = 0; t <= 14; ++t) EXPECT_EQ(element_code_of_type_index(t), t);
  EXPECT_EQ(element_code_of_type_index(15), 0);
}

TEST(ElementTypes, TypeCountLines) {
  TempDir dir;
  LogsIn logs(dir.path());
  int64_t types[16] = {};
  types[kTetrahedron] = 12;
  types[kHexahedron2] = 3;
  types[kPoint] = 99;  // counted, not logged
  log_element_type_counts(types);
  EXPECT_EQ(logs.run_log(), element_type_count_lines({{kTetrahedron, 12}, {kHexahedron2, 3}}));
}

TEST(ElementTypes, SixteenByteTexts) {
  Text16 full;
  for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<char>('a' + i);
  EXPECT_EQ(text16_string(full), "abcdefghijklmnop");
  // The braces zero all 16 bytes, so the string ends after K; the full text above has no zero byte
  // and must still stop at 16.
  Text16 short_text{};
  short_text[0] = 'K';
  EXPECT_EQ(text16_string(short_text), "K");
}

}  // namespace
