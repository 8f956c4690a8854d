// Conversions by the processes of an mpirun, which deal out the time steps:
// every output byte as one process writes it, whatever the number of
// processes, each process converting its own steps; a failure on one
// process stops them all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fld_fixture.h"
#include "plot3d_fixture.h"
#include "test_support.h"
#include "ucd_binary_fixture.h"

using namespace morv;

namespace {

// Five steps: an uneven deal over two and over four processes.
const int kSteps = 5;

// mpirun on this one machine; the threads of each process may use any core.
std::vector<std::string> mpirun(int processes) {
  return {MORV_MPIEXEC, "--allow-run-as-root", "--oversubscribe", "--bind-to", "none", "-np",
          std::to_string(processes)};
}

// AVS UCD binary steps 1 to 5 of a box of tetrahedra, with a node and an
// element variable; step 1 a full file, the others data files.
std::vector<std::string> write_ucd_steps(const std::string& dir) {
  for (int step = 1; step <= kSteps; ++step) {
    const UcdFixture fixture = ucd_tetra_grid_step(
        3, 3, 3, step, [](size_t n, int s) { return static_cast<float>(n % 11) * (s + 1); },
        [](size_t e, int s) { return -0.25f * static_cast<float>(e) + s; });
    UcdLayout layout;
    layout.data_file = step != 1;
    char name[32];
    std::snprintf(name, sizeof name, "/box_%05d.inp", step);
    save_ucd_binary(dir + name, fixture, layout);
  }
  return {"in_prefix=box_", "in_suffix=.inp", "start_step=1", "end_step=5"};
}

// An AVS field data set: a rectilinear 5 x 4 x 3 grid with two variables
// in each of steps 0 to 4.
std::vector<std::string> write_field_steps(const std::string& dir) {
  FieldDataSet set;
  set.header.dims[0] = 5;
  set.header.dims[1] = 4;
  set.header.dims[2] = 3;
  set.header.veclen = 2;
  set.coords = {{0, 1, 2, 4, 8}, {0, 0.5f, 1, 3}, {-1, 0, 1}};
  set.min_ext = {0, 0, -1};
  set.max_ext = {8, 3, 1};
  set.values.resize(kSteps);
  for (int s = 0; s < kSteps; ++s) {
    std::vector<float> a;
    std::vector<float> b;
    for (int n = 0; n < 60; ++n) {
      a.push_back(static_cast<float>(n * (s + 1)));
      b.push_back(static_cast<float>(s) - 0.5f * n);
    }
    set.values[s] = {a, b};
  }
  write_field_data_set(dir, "grid.fld", set);
  return {"field_file=grid.fld", "start_step=0", "end_step=4"};
}

// An AVS UCD ASCII step list: a box of tetrahedra given with step 1, and a
// node variable in each of steps 1 to 5. A process finds its steps by
// searching forward from the start of the file.
std::vector<std::string> write_ascii_steps(const std::string& dir) {
  const UcdFixture mesh = ucd_tetra_grid(2, 2, 2);
  std::ostringstream text;
  text << kSteps << "\ndata\n";
  for (int step = 1; step <= kSteps; ++step) {
    text << "step" << step << "\n";
    if (step == 1) {
      text << mesh.node_ids.size() << " " << mesh.element_ids.size() << "\n";
      for (size_t n = 0; n < mesh.node_ids.size(); ++n) {
        text << mesh.node_ids[n] << " " << mesh.coords[3 * n] << " " << mesh.coords[3 * n + 1] << " "
             << mesh.coords[3 * n + 2] << "\n";
      }
      for (size_t e = 0; e < mesh.element_ids.size(); ++e) {
        text << mesh.element_ids[e] << " 1 tet";
        for (size_t c = 4 * e; c < 4 * e + 4; ++c) text << " " << mesh.connectivity[c];
        text << "\n";
      }
    }
    text << "1 0\n1 1\np, Pa\n";
    for (size_t n = 0; n < mesh.node_ids.size(); ++n) text << mesh.node_ids[n] << " " << 0.5 * n - step << "\n";
  }
  write_file(dir + "/list.inp", text.str());
  return {"ucd_inp=list.inp", "start_step=1", "end_step=5"};
}

// AVS UCD binary steps 0 to 4 of a mesh of tetrahedra and a hexahedron,
// split by element type and converted type by type.
std::vector<std::string> write_mixed_steps(const std::string& dir) {
  for (int step = 0; step < kSteps; ++step) {
    UcdLayout layout;
    layout.data_file = step != 0;
    char name[32];
    std::snprintf(name, sizeof name, "/mix_%05d.inp", step);
    save_ucd_binary(dir + name, ucd_tet_hex_mesh(step), layout);
  }
  return {"in_prefix=mix_", "in_suffix=.inp", "start_step=0", "end_step=4", "multi_element_type=1"};
}

// Every file of a folder with its bytes.
std::vector<std::pair<std::string, std::string>> folder_bytes(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : list_dir(dir)) files.emplace_back(name, read_file(dir + "/" + name));
  return files;
}

// The summary line without its seconds.
std::string without_seconds(const std::string& summary) {
  return std::regex_replace(summary, std::regex(" in [0-9.]+ s;"), " in T s;");
}

// The log `base` of process `rank`.
std::string log_name(const std::string& base, int rank) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%04d", rank);
  return base + suffix;
}

// The steps that a run log says were converted.
std::vector<int> steps_logged(const std::string& log) {
  std::vector<int> steps;
  const std::regex start(" :::: time_step ([0-9]+) start\\.");
  std::istringstream in(log);
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_match(line, match, start)) steps.push_back(std::stoi(match[1]));
  }
  return steps;
}

// One run in dir/work, whose files are then moved to dir/<name>: every run
// sees the same paths, so that its logs can be compared with the others'.
struct FinishedRun {
  RunResult result;
  std::string dir;
};

FinishedRun run_in_work(const TempDir& dir, const std::string& name, const std::vector<std::string>& lines,
                const std::vector<std::string>& launcher) {
  const std::string work = dir / "work";
  mkdir(work.c_str(), 0755);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  write_file(work + "/param.txt", text);
  FinishedRun run{run_filter(work, {"param.txt"}, {}, 0, launcher), dir / name};
  std::rename(work.c_str(), run.dir.c_str());
  return run;
}

std::vector<std::string> output_lines(const TempDir& dir, std::vector<std::string> lines) {
  lines.insert(lines.end(), {"in_dir=" + dir.path(), "out_dir=" + (dir / "work/out"), "out_prefix=x"});
  return lines;
}

struct Case {
  const char* name;
  std::vector<std::string> (*write_input)(const std::string& dir);
  int first_step;
  std::vector<std::string> settings;
  int passes = 1;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class MpiConversion : public testing::TestWithParam<Case> {};

TEST_P(MpiConversion, EveryProcessCountWritesTheBytesOfOneProcess) {
  const Case& c = GetParam();
  TempDir dir;
  std::vector<std::string> lines = c.write_input(dir.path());
  lines.insert(lines.end(), c.settings.begin(), c.settings.end());
  lines = output_lines(dir, lines);

  const FinishedRun plain = run_in_work(dir, "plain", lines, {});
  ASSERT_EQ(plain.result.status, 0) << plain.result.error_log;
  ASSERT_EQ(plain.result.error_log, "");
  const auto expected = folder_bytes(plain.dir + "/out");
  // One index file per pass: the set is complete.
  ASSERT_EQ(std::count_if(expected.begin(), expected.end(),
                          [](const auto& f) { return f.first.size() > 4 && f.first.substr(f.first.size() - 4) == ".qvi"; }),
            c.passes);

  // One process under mpirun: every byte of the logs too.
  const FinishedRun one = run_in_work(dir, "one", lines, mpirun(1));
  ASSERT_EQ(one.result.status, 0) << one.result.err;
  EXPECT_EQ(folder_bytes(one.dir + "/out"), expected);
  EXPECT_EQ(one.result.run_log, plain.result.run_log);
  EXPECT_FALSE(file_exists(one.dir + "/err.log.0000"));
  EXPECT_EQ(without_seconds(one.result.out), without_seconds(plain.result.out));

  for (int processes : {2, 4}) {
    SCOPED_TRACE(std::to_string(processes) + " processes");
    const FinishedRun many = run_in_work(dir, "p" + std::to_string(processes), lines, mpirun(processes));
    ASSERT_EQ(many.result.status, 0) << many.result.err;
    EXPECT_EQ(folder_bytes(many.dir + "/out"), expected);
    EXPECT_EQ(without_seconds(many.result.out), without_seconds(plain.result.out));
    for (int r = 0; r < processes; ++r) {
      const std::string log = read_file(many.dir + log_name("/run.log", r));
      EXPECT_NE(log.find(" #### numpe   :   " + std::to_string(processes) + ", mype   :   " + std::to_string(r)),
                std::string::npos);
      std::vector<int> dealt;
      for (int pass = 0; pass < c.passes; ++pass) {
        for (int s = c.first_step + r; s < c.first_step + kSteps; s += processes) dealt.push_back(s);
      }
      EXPECT_EQ(steps_logged(log), dealt) << "process " << r;
      EXPECT_FALSE(file_exists(many.dir + log_name("/err.log", r)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MpiConversion,
    testing::Values(Case{"ucd_layout0", write_ucd_steps, 1, {"n_layer=1", "file_type=0"}},
                    Case{"ucd_layout1", write_ucd_steps, 1, {"n_layer=1", "file_type=1", "file_number=3"}},
                    Case{"ucd_layout2", write_ucd_steps, 1, {"n_layer=1", "file_type=2"}},
                    Case{"field_layout0", write_field_steps, 0, {"n_layer=1", "file_type=0"}},
                    Case{"field_layout1", write_field_steps, 0, {"n_layer=1", "file_type=1", "file_number=3"}},
                    Case{"field_layout2", write_field_steps, 0, {"n_layer=1", "file_type=2"}},
                    Case{"ascii_layout2", write_ascii_steps, 1, {"n_layer=1", "file_type=2"}},
                    Case{"mixed_layout1", write_mixed_steps, 0, {"n_layer=1", "file_type=1", "file_number=3"}, 2},
                    // The per-type files kept: those of each process's steps.
                    Case{"mixed_kept_layout0", write_mixed_steps, 0, {"n_layer=1", "file_type=0", "temp_delete=0"}, 2}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Step 4 is there but ends early: the process it is dealt to fails when it
// reads it, after the others converted their steps of that round.
TEST(MpiFailure, AStepThatFailsOnOneProcessStopsEveryProcess) {
  TempDir dir;
  std::vector<std::string> lines = write_ucd_steps(dir.path());
  const std::string cut = dir / "box_00004.inp";
  const std::string bytes = read_file(cut);
  write_file(cut, bytes.substr(0, bytes.size() / 2));
  lines.insert(lines.end(), {"n_layer=1", "file_type=1", "file_number=3"});
  // Each process leaves its exit status in status.<rank> and ends well: at
  // the first status that is not 0 mpirun would end the others itself.
  std::vector<std::string> launcher = mpirun(4);
  launcher.insert(launcher.end(), {"sh", "-c", "\"$0\" \"$@\"; echo $? > status.$OMPI_COMM_WORLD_RANK"});
  const FinishedRun run = run_in_work(dir, "failed", output_lines(dir, lines), launcher);
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE("process " + std::to_string(r));
    EXPECT_EQ(read_file(run.dir + "/status." + std::to_string(r)), "1\n");
    const std::string errors = read_file(run.dir + log_name("/err.log", r));
    if (r == 3) {
      EXPECT_NE(errors.find("can not read " + cut), std::string::npos) << errors;
      EXPECT_NE(errors.find(" read_ucdbin_data error.\n"), std::string::npos) << errors;
    } else {
      EXPECT_EQ(errors, " process " + std::to_string(r) + " stops: another process of the run failed.\n");
    }
  }
  EXPECT_FALSE(file_exists(run.dir + "/out/x.qvi"));
  EXPECT_FALSE(file_exists(run.dir + "/out/x.qvi.part"));
}

// Blocks that share their sub-volumes are converted by process 0 alone,
// which says so; the other processes do nothing and end well.
TEST(MpiSharedBlocks, ProcessZeroConvertsThemAlone) {
  TempDir dir;
  write_plot3d_data_set(dir.path(), "p3d.cfg", Plot3dFiles{}, 1, 3);
  const std::vector<std::string> lines =
      output_lines(dir, {"plot3d_config_file=p3d.cfg", "start_step=1", "end_step=3", "n_layer=1"});
  const FinishedRun plain = run_in_work(dir, "plain", lines, {});
  ASSERT_EQ(plain.result.status, 0) << plain.result.error_log;
  const FinishedRun run = run_in_work(dir, "p3", lines, mpirun(3));
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(folder_bytes(run.dir + "/out"), folder_bytes(plain.dir + "/out"));
  const char line[] =
      "the blocks of this data set share their sub-volumes: process 0 converts it alone, the other 2 "
      "processes stay idle.\n";
  EXPECT_NE(run.result.run_log.find(std::string(" ") + line), std::string::npos);
  EXPECT_NE(run.result.err.find(line), std::string::npos);
  EXPECT_EQ(steps_logged(run.result.run_log), (std::vector<int>{1, 2, 3, 1, 2, 3}));  // two blocks
  for (int idle : {1, 2}) {
    const std::string log = read_file(run.dir + log_name("/run.log", idle));
    EXPECT_NE(log.find("endian"), std::string::npos);
    EXPECT_TRUE(steps_logged(log).empty());
    EXPECT_EQ(log.find("numpe"), std::string::npos);
  }
}

}  // namespace
