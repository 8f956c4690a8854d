#include "run/run_passes.h"

#include <omp.h>

#include <string>

#include "io/filter_message.h"
#include "run/log_texts.h"

namespace morv {

namespace {

void log_driver_start(const ProcessGroup& group) {
  filter_message(kRunLog, kDriverStartBreak);
  filter_message(kRunLog, kProcessesReport, group.size(), group.rank());
  // One line per thread of a parallel region, in thread order so that the
  // log is the same from run to run.
  int threads = 1;
#pragma omp parallel
#pragma omp single
  threads = omp_get_num_threads();
  for (int k = 0; k < threads; ++k) filter_message(kRunLog, kThreadReport, k, threads);
}

}  // namespace

bool run_passes(Reader& reader, const ProcessGroup& group, const PassFunction& convert) {
  if (!group.all_ok(reader.prepare())) return false;
  BlockPasses block;
  for (block.block = 0; block.block < reader.block_count(); ++block.block) {
    const std::string title = reader.block_title(block.block);
    if (!title.empty()) filter_message(kRunLog, "%s", title.c_str());
    log_driver_start(group);
    block.passes.clear();
    if (!group.all_ok(reader.open_block(block.block, block.passes))) return false;
    for (const Pass& pass : block.passes) {
      if (!convert(block, pass)) return false;
    }
  }
  return true;
}

}  // namespace morv
