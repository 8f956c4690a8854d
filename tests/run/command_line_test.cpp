// The command line of the real binary.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(CommandLine, WrongArgumentCountGivesUsage) {
  TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a.txt", "b.txt"}}) {
    RunResult run = run_filter(dir.path(), args);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err, "usage: morv_filter [--quiet] PARAMFILE\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(file_exists(dir / "run.log.0000"));
    EXPECT_FALSE(file_exists(dir / "err.log.0000"));
  }
}

TEST(CommandLine, MissingParameterFile) {
  TempDir dir;
  RunResult run = run_filter(dir.path(), {"absent.txt"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "can not open absent.txt .\n");
  EXPECT_EQ(run.error_log, " read_filter_param error.\n");
}

TEST(CommandLine, BadStepFormatEndsTheRun) {
  TempDir dir;
  RunResult run = run_with_params(dir.path(), {"format=%s%s"});
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.error_log.find("read_filter_param error.\n"), std::string::npos);
}

TEST(CommandLine, RunLogStartsWithReportAndByteOrder) {
  TempDir dir;
  RunResult run = run_with_params(dir.path(), {"out_prefix=x", "in_prefix=absent"});
  EXPECT_EQ(run.run_log.find(" NEW:param->input_format     : 0\n"), 0u);
  EXPECT_NE(run.run_log.find(" #### Little endian\n"), std::string::npos);
}

TEST(CommandLine, LogsGrowAcrossRuns) {
  TempDir dir;
  std::string first = run_with_params(dir.path(), {"out_prefix=x"}).run_log;
  std::string both = run_with_params(dir.path(), {"out_prefix=x"}).run_log;
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(both.size(), 2 * first.size());
}

}  // namespace
