#include "conversion_fixture.h"

#include <cstdio>

#include "ucd_binary_fixture.h"

namespace {

UcdFixture tetra_box(int step) {
  UcdFixture f = ucd_tetra_grid(2, 2, 2);
  f.step_no = step;
  UcdFixtureComponent p{"p", "Pa", 1, 0, 0, {}, {}};
  for (size_t n = 0; n < f.node_ids.size(); ++n) p.values.push_back(static_cast<float>(n % 7) + step);
  f.node_data.components = {p};
  UcdFixtureComponent e{"e", "J", 1, 0, 0, {}, {}};
  for (size_t i = 0; i < f.element_ids.size(); ++i) e.values.push_back(0.5f * static_cast<float>(i) + step);
  f.element_data.components = {e};
  return f;
}

}  // namespace

RunResult convert_tetra_box(const TempDir& dir, const std::vector<std::string>& extra) {
  for (int step = 0; step <= 1; ++step) {
    UcdLayout layout;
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
