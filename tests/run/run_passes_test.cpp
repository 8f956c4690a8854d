// The order in which run_passes takes a reader's blocks and passes.
#include "run/run_passes.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <vector>

#include "io/filter_message.h"
#include "test_support.h"

using namespace morv;

namespace {

// A data set of two blocks: block 0 of one pass, block 1 of two passes over
// element types 4 and 7. Every call writes a line to the run log.
class TwoBlocks : public Reader, public MeshSource, public StepSource {
 public:
  bool prepare() override { return line("prepare"); }
  int32_t block_count() const override { return 2; }
  std::string block_title(int32_t block) const override { return "block " + std::to_string(block) + "\n"; }
  bool open_block(int32_t block, std::vector<Pass>& passes) override {
    line("open " + std::to_string(block));
    if (block == 0) {
      passes.push_back(Pass{*this, *this});
    } else {
      passes.push_back(Pass{*this, *this, 4, 10});
      passes.push_back(Pass{*this, *this, 7, 20});
    }
    return !fail_open;
  }
  std::vector<std::string> input_files(int64_t, int64_t) const override { return {}; }
  bool read_mesh(Mesh&, Variables&) override { return true; }
  bool read_step(int32_t, Mesh&, Variables&) override { return true; }

  bool fail_open = false;

 private:
  static bool line(const std::string& text) {
    filter_message(kRunLog, "%s\n", text.c_str());
    return true;
  }
};

// What the driver writes at the start of every block: the process, and
// each thread of a parallel region.
std::string driver_start() {
  const int threads = omp_get_max_threads();
  std::string lines = " \n\n #### numpe   :   1, mype   :   0\n";
  for (int k = 0; k < threads; ++k)
    lines += " #### Thread parallel : " + std::to_string(k) + " / " + std::to_string(threads) + "\n";
  return lines;
}

TEST(RunPasses, BlockByBlockEachPassInTurn) {
  TempDir dir;
  LogsIn logs(dir.path());
  TwoBlocks reader;
  std::vector<std::string> converted;
  const bool done = run_passes(reader, ProcessGroup::alone(), [&](const BlockPasses& block, const Pass& pass) {
    EXPECT_EQ(&pass.mesh, static_cast<MeshSource*>(&reader));
    converted.push_back(std::to_string(block.block) + ":" + std::to_string(pass.element_type) + ":" +
                        std::to_string(block.passes.size()));
    filter_message(kRunLog, "pass\n");
    return true;
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(converted, (std::vector<std::string>{"0:-1:1", "1:4:2", "1:7:2"}));
  EXPECT_EQ(logs.run_log(), " prepare\n block 0\n" + driver_start() + " open 0\n pass\n block 1\n" +
                                driver_start() + " open 1\n pass\n pass\n");
}

TEST(RunPasses, StopsAtTheFirstFailure) {
  TempDir dir;
  LogsIn logs(dir.path());
  TwoBlocks reader;
  int calls = 0;
  EXPECT_FALSE(run_passes(reader, ProcessGroup::alone(), [&](const BlockPasses&, const Pass&) {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1);
  reader.fail_open = true;
  EXPECT_FALSE(run_passes(reader, ProcessGroup::alone(), [&](const BlockPasses&, const Pass&) {
    ++calls;
    return true;
  }));
  EXPECT_EQ(calls, 1);
}

}  // namespace
