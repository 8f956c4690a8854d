// The bundled examples convert as their parameter files say, without an
// error or a notice, into output sets that morv_inspect verify accepts.
#include <gtest/gtest.h>

#include <string>

#include "index_file_decoder.h"
#include "test_support.h"

namespace {

struct ExampleCase {
  const char* name;
  const char* param_file;  // in examples/, read with its in_dir there
  const char* data;
  const char* index;  // out_dir/out_prefix.qvi
  int32_t nvolumes;
  int32_t start_step;
  int32_t end_step;
  int32_t nkinds;
};

class Example : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(Example, ConvertsAndVerifies) {
  const ExampleCase& c = GetParam();
  TempDir dir;
  const std::string examples = MORV_EXAMPLES;
  write_file(dir / "param.txt", read_file(examples + "/" + c.param_file) + "in_dir=" + examples + "/" + c.data +
                                    "\nout_dir=output\n");
  const RunResult run = run_filter(dir.path(), {"param.txt"});
  ASSERT_EQ(run.status, 0) << run.error_log;
  // A successful run writes no error line.
  EXPECT_EQ(run.error_log, "");
  EXPECT_EQ(run.err, "");
  const IndexFile index = decode_index_file(dir / c.index);
  EXPECT_TRUE(index.whole);
  EXPECT_EQ(index.nvolumes, c.nvolumes);
  EXPECT_EQ(index.start_step, c.start_step);
  EXPECT_EQ(index.end_step, c.end_step);
  EXPECT_EQ(index.nkinds, c.nkinds);
  const RunResult verify = run_inspect(dir.path(), {"verify", c.index});
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
}

INSTANTIATE_TEST_SUITE_P(Bundled, Example,
                         ::testing::Values(ExampleCase{"UcdBinary", "ucd_binary.txt", "ucd_binary", "output/box.qvi",
                                                       64, 0, 1, 2},
                                           ExampleCase{"Plot3d", "plot3d.txt", "plot3d", "output/blocks.qvi", 8, 1, 2,
                                                       7}),
                         [](const ::testing::TestParamInfo<ExampleCase>& info) { return std::string(info.param.name); });

}  // namespace
