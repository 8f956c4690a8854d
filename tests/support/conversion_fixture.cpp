/*
 * Saves two steps of a small tetrahedral box as binary files, then runs the conversion on them
 * with a fixed list of parameters, to which the caller's lines are added.
 */
#include "conversion_fixture.h"

#include <cstdio>

#include "ucd_binary_fixture.h"

namespace {

UcdFixture tetra_box(int step) {
  return ucd_tetra_grid_step(
      2, 2, 2, step, [](size_t n, int s) { return static_cast<float>(n % 7) + s; },
      [](size_t i, int s) { return 0.5f * static_cast<float>(i) + s; });
}

}  // namespace

RunResult convert_tetra_box(const TempDir& dir, const std::vector<std::string>& extra) {
  for (int step = 0; step <= 1; ++step) {
    UcdLayout layout;
    // Step 0 is saved with data_file off and step 1 with it on, so one run reads both layouts.
    layout.data_file = step != 0;
    char name[32];
    std::snprintf(name, sizeof name, "box_%05d.inp", step);
    save_ucd_binary(dir / name, tetra_box(step), layout);
  }
  std::vector<std::string> lines = {"in_prefix=box_", "in_suffix=.inp", "out_dir=out", "out_prefix=run",
                                    "start_step=0",   "end_step=1",     "n_layer=1"};
  lines.insert(lines.end(), extra.begin(), extra.end());
  return run_with_params(dir.path(), lines);
}
