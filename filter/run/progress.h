// What a run shows on the console: a progress line, redrawn in place while
// standard error is a terminal, and a summary line on standard output.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "io/binary_file.h"

namespace morv {

class Progress {
 public:
  // Silent when `quiet`; the progress line only on a terminal.
  explicit Progress(bool quiet);

  // Step `step` of the pass under `prefix` begins.
  void step(const std::string& prefix, int64_t step, int64_t first, int64_t last);
  // `done` of `total` sub-volumes of the step are written.
  void subvolumes(int64_t done, int64_t total);
  // A pass wrote its index file.
  void index_file(const std::string& path, int64_t steps, int64_t subvolumes);
  // The line that says what the run wrote, and where: `written`, the files
  // and bytes of all its processes.
  void summary(const WrittenTotals& written);

 private:
  void draw(const std::string& text);

  bool quiet_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
  std::string step_text_;
  bool drawn_ = false;
  int64_t steps_ = 0;
  int64_t subvolumes_ = 0;
  std::vector<std::string> index_files_;
};

}  // namespace morv
