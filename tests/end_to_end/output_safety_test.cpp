// What the real binary does around the values it converts: no output takes
// the place of an input, one run at a time writes an output set, no index
// file is final before every pass is done, and a run that stops early
// leaves neither index files nor the split's per-type files behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"
#include "ucd_binary_fixture.h"

namespace {

std::string step_name(const char* format, int step) {
  char name[64];
  std::snprintf(name, sizeof name, format, step);
  return name;
}

float node_value(size_t node, int step) { return static_cast<float>(node % 7) + step; }
float element_value(size_t element, int step) { return 0.5f * static_cast<float>(element) + step; }

// Steps 0 and 1 of a box of n^3 cubes of tetrahedra as AVS UCD binary
// files dir/<prefix><step><suffix>; the parameter lines that read them.
std::vector<std::string> save_box_steps(const std::string& dir, const std::string& prefix,
                                        const std::string& suffix, int n) {
  mkdir(dir.c_str(), 0755);
  for (int step = 0; step <= 1; ++step) {
    UcdLayout layout;
    layout.data_file = step != 0;
    save_ucd_binary(dir + "/" + prefix + step_name("%05d", step) + suffix,
                    ucd_tetra_grid_step(n, n, n, step, node_value, element_value), layout);
  }
  return {"in_dir=" + dir, "in_prefix=" + prefix, "in_suffix=" + suffix, "start_step=0", "end_step=1"};
}

// A binary STL surface of two triangles.
std::string binary_stl() {
  std::string bytes(80, '\0');
  put<uint32_t>(bytes, 2);
  const float facets[2][12] = {{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0}};
  for (const auto& facet : facets) {
    for (float value : facet) put(bytes, value);
    put<uint16_t>(bytes, 0);
  }
  return bytes;
}

// A VTK legacy unstructured grid: a tetrahedron, and with `hexahedron` a
// hexahedron beside it, with the point scalar p.
std::string vtk_grid(bool hexahedron) {
  std::string points = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
  std::string cells = "4 0 1 2 3\n";
  std::string types = "10\n";
  if (hexahedron) {
    points += "2 0 0\n3 0 0\n3 1 0\n2 1 0\n2 0 1\n3 0 1\n3 1 1\n2 1 1\n";
    cells += "8 4 5 6 7 8 9 10 11\n";
    types += "12\n";
  }
  const int npoints = hexahedron ? 12 : 4;
  const int ncells = hexahedron ? 2 : 1;
  std::string values;
  for (int p = 0; p < npoints; ++p) values += std::to_string(p) + "\n";
  return "# vtk DataFile Version 3.0\ngrid\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS " + std::to_string(npoints) +
         " float\n" + points + "CELLS " + std::to_string(ncells) + " " + std::to_string(hexahedron ? 14 : 5) +
         "\n" + cells + "CELL_TYPES " + std::to_string(ncells) + "\n" + types + "POINT_DATA " +
         std::to_string(npoints) + "\nSCALARS p float 1\nLOOKUP_TABLE default\n" + values;
}

// Every file of a folder with its bytes, a link with where it points (none
// when there is no folder).
std::map<std::string, std::string> folder_files(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : list_dir(dir)) {
    const std::string path = dir + "/" + name;
    char target[4096];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    files[name] = length >= 0 ? "-> " + std::string(target, static_cast<size_t>(length)) : read_file(path);
  }
  return files;
}

std::string with_dir_as_text(std::string text, const std::string& dir) {
  for (size_t at; (at = text.find(dir)) != std::string::npos;) text.replace(at, dir.size(), "DIR");
  return text;
}

struct SparedInput {
  const char* name;
  // Writes the data set into the test folder; the parameter lines.
  std::function<std::vector<std::string>(const TempDir& dir)> write;
  std::string refusal;  // DIR for the test folder
  const char* log = nullptr;  // a file there that is a log, which the run appends to
};

const SparedInput kSparedInputs[] = {
    {"the index file is a step file",
     [](const TempDir& dir) {
       std::vector<std::string> lines = save_box_steps(dir / "in", "box_", ".qvi", 1);
       lines.insert(lines.end(), {"out_dir=in", "out_prefix=box_00001", "n_layer=0"});
       return lines;
     },
     " the conversion would write in/box_00001.qvi over the input file DIR/in/box_00001.qvi: give another "
     "out_dir or out_prefix.\n"},
    {"the value files of layout 2 are the step files",
     [](const TempDir& dir) {
       std::vector<std::string> lines = save_box_steps(dir / "in", "run_", "_value.dat", 1);
       lines.insert(lines.end(), {"out_dir=in", "out_prefix=run", "file_type=2", "n_layer=0"});
       return lines;
     },
     " the conversion would write in/run_00000_value.dat over the input file DIR/in/run_00000_value.dat: "
     "give another out_dir or out_prefix.\n"},
    {"a VTK file is the coordinate file",
     [](const TempDir& dir) {
       mkdir((dir / "in").c_str(), 0755);
       write_file(dir / "in/v_coord.dat", vtk_grid(false));
       return std::vector<std::string>{"vtk_file=v_coord.dat", "in_dir=in", "out_dir=in", "out_prefix=v",
                                       "file_type=2"};
     },
     " the conversion would write in/v_coord.dat over the input file in/v_coord.dat: give another out_dir or "
     "out_prefix.\n"},
    {"a binary STL file is the connectivity file",
     [](const TempDir& dir) {
       mkdir((dir / "in").c_str(), 0755);
       write_file(dir / "in/s_connect.dat", binary_stl());
       return std::vector<std::string>{"stl_bin_file=s_connect.dat", "in_dir=in", "out_dir=in", "out_prefix=s",
                                       "file_type=2"};
     },
     " the conversion would write in/s_connect.dat over the input file in/s_connect.dat: give another out_dir or "
     "out_prefix.\n"},
    {"a geometry file is a hard link of the input",
     [](const TempDir& dir) {
       mkdir((dir / "in").c_str(), 0755);
       mkdir((dir / "out").c_str(), 0755);
       write_file(dir / "in/s.stl", binary_stl());
       EXPECT_EQ(link((dir / "in/s.stl").c_str(), (dir / "out/s_0000001_0000001_coord.dat").c_str()), 0);
       return std::vector<std::string>{"stl_bin_file=s.stl", "in_dir=in", "out_dir=out", "out_prefix=s",
                                       "file_type=0", "n_layer=0"};
     },
     " the conversion would write out/s_0000001_0000001_coord.dat over the input file in/s.stl: give another "
     "out_dir or out_prefix.\n"},
    {"the index part file is a link to the parameter file",
     [](const TempDir& dir) {
       mkdir((dir / "in").c_str(), 0755);
       mkdir((dir / "out").c_str(), 0755);
       write_file(dir / "in/s.stl", binary_stl());
       EXPECT_EQ(symlink("../param.txt", (dir / "out/s.qvi.part").c_str()), 0);
       return std::vector<std::string>{"stl_bin_file=s.stl", "in_dir=in", "out_dir=out", "out_prefix=s",
                                       "file_type=2"};
     },
     " the conversion would write out/s.qvi.part over the parameter file param.txt: give another out_dir or "
     "out_prefix.\n"},
    {"a value file is a hard link of the run log",
     [](const TempDir& dir) {
       mkdir((dir / "in").c_str(), 0755);
       mkdir((dir / "out").c_str(), 0755);
       write_file(dir / "in/s.stl", binary_stl());
       write_file(dir / "run.log.0000", "");
       EXPECT_EQ(link((dir / "run.log.0000").c_str(), (dir / "out/s_00000_value.dat").c_str()), 0);
       return std::vector<std::string>{"stl_bin_file=s.stl", "in_dir=in", "out_dir=out", "out_prefix=s",
                                       "file_type=2"};
     },
     " the conversion would write out/s_00000_value.dat over the run log DIR/run.log.0000: give another out_dir "
     "or out_prefix.\n",
     "out/s_00000_value.dat"},
};

TEST(OutputSafety, NoOutputTakesThePlaceOfAnInput) {
  for (const SparedInput& c : kSparedInputs) {
    TempDir dir;
    const std::vector<std::string> lines = c.write(dir);
    std::map<std::string, std::map<std::string, std::string>> before;
    for (const char* folder : {"in", "out"}) before[folder] = folder_files(dir / folder);
    const RunResult run = run_with_params(dir.path(), lines);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(with_dir_as_text(run.error_log, dir.path()), c.refusal) << c.name;
    for (const char* folder : {"in", "out"}) {
      std::map<std::string, std::string> after = folder_files(dir / folder);
      if (c.log != nullptr && std::string(c.log).rfind(folder, 0) == 0) {
        const std::string name = std::string(c.log).substr(std::string(folder).size() + 1);
        after[name] = before[folder][name];
      }
      EXPECT_EQ(after, before[folder]) << c.name << ": " << folder;
    }
  }
}

// The conversions of the tests below: the box of 2^3 cubes of steps 0 and 1
// in dir/data, or a mixed mesh of tetrahedra (04) and a hexahedron (07),
// into dir/out under the prefix "run" (the passes of the mixed mesh under
// 04-run and 07-run).
std::vector<std::string> box_lines(const TempDir& dir) {
  std::vector<std::string> lines = save_box_steps(dir / "data", "box_", ".inp", 2);
  lines.insert(lines.end(), {"out_dir=out", "out_prefix=run", "n_layer=1"});
  return lines;
}

std::vector<std::string> mixed_lines(const TempDir& dir) {
  mkdir((dir / "data").c_str(), 0755);
  for (int step = 0; step <= 1; ++step) {
    UcdLayout layout;
    layout.data_file = step != 0;
    save_ucd_binary(dir / step_name("data/mixed_%05d.inp", step), ucd_tet_hex_mesh(step), layout);
  }
  return {"in_dir=data", "in_prefix=mixed_", "in_suffix=.inp", "start_step=0", "end_step=1",
          "out_dir=out", "out_prefix=run",   "n_layer=0",       "file_type=2"};
}

// A descriptor of `path` (made when missing) with the lock that a run
// writing the set takes.
int hold_lock(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0) << path;
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << path;
  return fd;
}

TEST(OutputSafety, ASetBeingWrittenIsRefused) {
  const struct {
    const char* name;
    std::function<std::vector<std::string>(const TempDir& dir)> write;
    const char* part;
    const char* index;  // an index file of the set, for morv_inspect verify
  } cases[] = {
      {"one pass", box_lines, "run.qvi.part", "run.qvi"},
      {"a mixed mesh: the lock of its second pass", mixed_lines, "07-run.qvi.part", "04-run.qvi"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::vector<std::string> lines = c.write(dir);
    ASSERT_EQ(run_with_params(dir.path(), lines).status, 0) << c.name;
    std::map<std::string, std::string> set = folder_files(dir / "out");
    const int fd = hold_lock(dir / "out/" + c.part);
    const RunResult refused = run_with_params(dir.path(), lines);
    EXPECT_EQ(refused.status, 1) << c.name;
    const std::string prefix = std::string(c.part).substr(0, std::string(c.part).size() - 9);
    EXPECT_EQ(refused.error_log, " another run is writing out/" + prefix + ".\n") << c.name;
    // Nothing of the set changed, and no per-type file or part file of
    // another pass was made.
    set[c.part] = "";
    EXPECT_EQ(folder_files(dir / "out"), set) << c.name;
    close(fd);
    std::remove((dir / "out/" + c.part).c_str());
    EXPECT_EQ(run_inspect(dir.path(), {"verify", "out/" + std::string(c.index)}).status, 0) << c.name;
  }
}

// A FIFO in place of a file that a run writes holds the run there once it
// has written a pipe's worth: the pipe is cut to one page, which the file
// outgrows.
struct HeldWrite {
  explicit HeldWrite(const std::string& path) : path(path) {
    EXPECT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    EXPECT_GE(fcntl(fd, F_SETPIPE_SZ, 4096), 4096) << path;
  }
  ~HeldWrite() {
    if (fd >= 0) close(fd);
  }
  // Waits until the run `pid` writes to the FIFO; false when it ends first.
  bool reached(int pid) const {
    pollfd wait{fd, POLLIN, 0};
    // At most a minute: a run that never gets there fails the test rather
    // than hanging it.
    for (int tries = 0; tries < 600; ++tries) {
      if (poll(&wait, 1, 100) == 1 && (wait.revents & POLLIN) != 0) return true;
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return false;
    }
    return false;
  }
  // Everything the run writes to the FIFO, until it closes it.
  std::string drain() const {
    std::string bytes;
    pollfd wait{fd, POLLIN, 0};
    char buffer[4096];
    while (poll(&wait, 1, 60000) == 1) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n == 0) break;
      if (n > 0) bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }

  std::string path;
  int fd = -1;
};

// The files of a conversion that is under way stay as it writes them: a
// second run of the set is refused, and one that fails before it writes
// anything removes nothing; the first then completes a set that verifies.
TEST(OutputSafety, ASecondRunLeavesTheFirstRunsSetAlone) {
  TempDir dir;
  // One sub-volume of 1331 nodes, whose step values outgrow the pipe.
  std::vector<std::string> lines = save_box_steps(dir / "data", "box_", ".inp", 10);
  lines.insert(lines.end(), {"out_dir=" + dir / "out", "out_prefix=run", "n_layer=0", "file_type=0"});
  mkdir((dir / "out").c_str(), 0755);
  const std::string held_name = "run_00001_0000001_0000001_value.dat";
  HeldWrite held(dir / "out/" + held_name);
  // Each run in a folder of its own, with its own logs; the failing one
  // asks for a step that is not there.
  for (const std::string run : {"first", "second", "failing"}) {
    mkdir((dir / run).c_str(), 0755);
    std::vector<std::string> own = lines;
    if (run == "failing") std::replace(own.begin(), own.end(), std::string("end_step=1"), std::string("end_step=2"));
    write_file(dir / run + "/param.txt", joined_lines(own));
  }
  const int first = start_filter(dir / "first", {"param.txt"});
  ASSERT_TRUE(held.reached(first)) << wait_filter(dir / "first", first).error_log;
  const std::vector<std::string> written = list_dir(dir / "out");
  EXPECT_NE(std::find(written.begin(), written.end(), "run.qvi.part"), written.end());

  const RunResult second = run_filter(dir / "second", {"param.txt"});
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.error_log, " another run is writing " + dir / "out/run" + ".\n");
  const RunResult failing = run_filter(dir / "failing", {"param.txt"});
  EXPECT_EQ(failing.status, 1);
  EXPECT_NE(failing.error_log.find("the input of step 2 is missing"), std::string::npos) << failing.error_log;
  EXPECT_EQ(list_dir(dir / "out"), written);

  const std::string held_bytes = held.drain();
  const RunResult done = wait_filter(dir / "first", first);
  EXPECT_EQ(done.status, 0) << done.error_log;
  EXPECT_EQ(done.error_log, "");
  ASSERT_EQ(unlink(held.path.c_str()), 0);
  write_file(held.path, held_bytes);
  const RunResult verified = run_inspect(dir.path(), {"verify", "out/run.qvi"});
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
}

// A conversion type by type that fails in its second pass leaves no index
// file of the first, and none of the split's per-type files.
TEST(OutputSafety, AFailureInALaterPassLeavesNoIndexFile) {
  const struct {
    const char* name;
    std::function<std::vector<std::string>(const TempDir& dir)> write;
  } cases[] = {
      {"a mixed AVS UCD mesh, split first", mixed_lines},
      {"a mixed VTK file",
       [](const TempDir& dir) {
         mkdir((dir / "data").c_str(), 0755);
         write_file(dir / "data/mixed.vtk", vtk_grid(true));
         return std::vector<std::string>{"vtk_file=mixed.vtk", "in_dir=data", "out_dir=out", "out_prefix=run",
                                         "file_type=2"};
       }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::vector<std::string> lines = c.write(dir);
    mkdir((dir / "out").c_str(), 0755);
    // A full file system for the second pass's coordinates.
    ASSERT_EQ(symlink("/dev/full", (dir / "out/07-run_coord.dat").c_str()), 0);
    const RunResult run = run_with_params(dir.path(), lines);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.error_log.find("can not write out/07-run_coord.dat"), std::string::npos) << run.error_log;
    EXPECT_TRUE(file_exists(dir / "out/04-run_coord.dat")) << c.name;
    for (const std::string& name : list_dir(dir / "out")) {
      EXPECT_EQ(name.find(".qvi"), std::string::npos) << c.name << ": " << name;
      EXPECT_EQ(name.find(".inp"), std::string::npos) << c.name << ": " << name;
    }
  }
}

// A run stopped by a signal in the middle of the element-type split leaves
// none of the files it made: the per-type files of the steps split, the one
// being written, the part files of the passes' index files.
TEST(OutputSafety, ASignalInTheSplitLeavesNoFile) {
  UcdFixture mesh = ucd_mixed_grid(4, 4, 6);
  UcdFixtureComponent p = fixture_component("p", 1, 0, 0);
  for (size_t n = 0; n < mesh.node_ids.size(); ++n) p.values.push_back(static_cast<float>(n));
  mesh.node_data.components = {p};
  ASSERT_GT(ucd_binary_bytes(ucd_type_subset(mesh, 4), UcdLayout()).size(), 4096u);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir dir;
    mkdir((dir / "out").c_str(), 0755);
    for (int step = 0; step <= 1; ++step) save_ucd_binary(dir / step_name("mixed_%05d.inp", step), mesh, UcdLayout());
    write_file(dir / "param.txt", joined_lines({"in_prefix=mixed_", "in_suffix=.inp", "start_step=0", "end_step=1",
                                                "out_dir=out", "out_prefix=run", "n_layer=0", "file_type=2"}));
    // The tetrahedra of step 1: the first file of the second step.
    HeldWrite held(dir / "out/04-run00001.inp");
    const int pid = start_filter(dir.path(), {"param.txt"});
    ASSERT_TRUE(held.reached(pid)) << wait_filter(dir.path(), pid).error_log;
    ASSERT_TRUE(file_exists(dir / "out/07-run00000.inp"));
    kill(pid, signal_number);
    EXPECT_EQ(wait_filter(dir.path(), pid).status, 128 + signal_number);
    EXPECT_EQ(list_dir(dir / "out"), std::vector<std::string>()) << signal_number;
  }
}

// The room refusal compares whole blocks: the output's bytes rounded up per
// file against the bytes of the free blocks.
TEST(OutputSafety, TheRoomRefusalSaysWhatItCompares) {
  TempDir dir;
  mkdir((dir / "in").c_str(), 0755);
  write_file(dir / "in/s.stl", binary_stl());
  const RunResult run = run_with_params(
      dir.path(), {"stl_bin_file=s.stl", "in_dir=in", "out_dir=out", "out_prefix=s", "n_layer=8", "file_type=0"});
  EXPECT_EQ(run.status, 1);
  const char* line =
      " the output needs %llu files and %llu bytes of %llu-byte blocks (%llu bytes, rounded up per file), but out "
      "has room for %llu files and %llu bytes of free blocks.\n";
  unsigned long long figures[6] = {};
  ASSERT_EQ(std::sscanf(run.error_log.c_str(), line, &figures[0], &figures[1], &figures[2], &figures[3],
                        &figures[4], &figures[5]),
            6)
      << run.error_log;
  char expected[512];
  std::snprintf(expected, sizeof expected, line, figures[0], figures[1], figures[2], figures[3], figures[4],
                figures[5]);
  EXPECT_EQ(run.error_log, expected);
  const unsigned long long files = figures[0];
  const unsigned long long block = figures[2];
  EXPECT_EQ(files, 67108865u);
  // The blocks of the bytes and one more per file.
  EXPECT_EQ(figures[1], ((figures[3] + block - 1) / block + files) * block);
}

}  // namespace
