// scripts/build before and around apt, with apt-get, dpkg-query, sudo and
// cmake replaced by stubs on PATH: nothing is installed, and the machine's
// packages and locks are never looked at.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

// The stubs keep their state in STUB_DIR: `installed` lists the installed
// packages, one a line, and an install adds to it; `plan` is what a
// simulated install prints; every apt-get and cmake call is a line of
// `apt-calls` or `cmake-calls`. A configure succeeds once libvtk9-dev is
// installed.
const char kDpkgQuery[] =
    "#!/bin/sh\n"
    "for name; do :; done\n"
    "grep -qx \"$name\" \"$STUB_DIR/installed\" || exit 1\n"
    "printf 'install ok installed'\n";
const char kAptGet[] =
    "#!/bin/sh\n"
    "echo \"$*\" >>\"$STUB_DIR/apt-calls\"\n"
    "case \" $* \" in\n"
    "  *' -s '*) cat \"$STUB_DIR/plan\" 2>/dev/null; exit 0 ;;\n"
    "  *' install '*) for name; do case $name in -*|install|*=*) ;; *) echo \"$name\" >>\"$STUB_DIR/installed\" ;;"
    " esac; done ;;\n"
    "esac\n";
const char kSudo[] =
    "#!/bin/sh\n"
    "[ \"$1\" = -n ] && shift\n"
    "exec \"$@\"\n";
const char kCmake[] =
    "#!/bin/sh\n"
    "echo \"$*\" >>\"$STUB_DIR/cmake-calls\"\n"
    "case \" $* \" in *' --build '*) exit 0 ;; esac\n"
    "grep -qx libvtk9-dev \"$STUB_DIR/installed\"\n";

// What the script needs besides VTK.
const char kOtherPackages[] = "build-essential\ncmake\nlibgtest-dev\nlibbenchmark-dev\ndpkg-dev\nfile\nxvfb\nxauth\n";

enum class Lock { kFree, kFreedAfterAWhile, kHeld };

struct BuildCase {
  const char* name;
  std::string installed;  // besides kOtherPackages
  std::string plan;
  std::vector<std::string> env;
  std::vector<std::string> args;  // after the build folder
  Lock lock;
  int status;
  std::string err;  // a part of standard error; its only line when the script refuses
  bool refuses;     // stops with one line on standard error
  std::vector<std::string> apt_calls;
  std::string cmake_call;  // a part of the first cmake call
};

const std::vector<BuildCase>& build_cases() {
  static const std::vector<BuildCase> cases = {
      {"InstallsWhatIsMissing", "", "Inst libvtk9-dev (9.1.0)\n", {}, {}, Lock::kFree, 0, "", false,
       {"-o DPkg::Lock::Timeout=300 update", "-o DPkg::Lock::Timeout=300 -s install --no-install-recommends libvtk9-dev",
        "-o DPkg::Lock::Timeout=300 install -y --no-install-recommends libvtk9-dev"},
       ""},
      {"ParaViewsPythonModuleStopsItBeforeApt", "paraview\npython3-paraview\n", "", {}, {}, Lock::kFree, 1,
       "libvtk9-dev cannot be installed beside python3-paraview", true, {}, ""},
      {"AnInstallThatRemovesPackagesIsNotRun", "", "Remv python3-paraview [5.10.1]\nInst libvtk9-dev (9.1.0)\n", {},
       {}, Lock::kFree, 1, "installing libvtk9-dev would remove python3-paraview, which this script does not do", true,
       {"-o DPkg::Lock::Timeout=300 update", "-o DPkg::Lock::Timeout=300 -s install --no-install-recommends libvtk9-dev"},
       ""},
      {"NoInstallLeavesAptAlone", "", "", {"MORV_NO_INSTALL=1"}, {}, Lock::kFree, 1, "", false, {}, ""},
      {"WaitsForALockThatIsFreed", "", "", {"MORV_APT_LOCK_WAIT=60"}, {}, Lock::kFreedAfterAWhile, 0,
       "scripts/build: apt is busy in process ", false,
       {"-o DPkg::Lock::Timeout=60 update", "-o DPkg::Lock::Timeout=60 -s install --no-install-recommends libvtk9-dev",
        "-o DPkg::Lock::Timeout=60 install -y --no-install-recommends libvtk9-dev"},
       ""},
      {"StopsWhenTheLockStaysHeld", "", "", {"MORV_APT_LOCK_WAIT=1"}, {}, Lock::kHeld, 1, "after 1 s: run this again",
       false, {}, ""},
      {"PassesVtkDirAndCmakeArguments", "libvtk9-dev\n", "", {"VTK_DIR=/opt/vtk/lib/cmake/vtk-9.1"},
       {"-DCMAKE_BUILD_TYPE=Release", "-DMORV_BENCH=OFF"}, Lock::kFree, 0, "", false, {},
       "-DCMAKE_BUILD_TYPE=Release -DMORV_BENCH=OFF -DVTK_DIR=/opt/vtk/lib/cmake/vtk-9.1"},
  };
  return cases;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

// Of a part that is not empty; 0 for an empty one.
size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  if (part.empty()) return 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class BuildScript : public ::testing::TestWithParam<size_t> {};

TEST_P(BuildScript, ChecksBeforeApt) {
  const BuildCase& c = build_cases()[GetParam()];
  TempDir dir;
  mkdir((dir / "bin").c_str(), 0755);
  for (const auto& stub : {std::make_pair("dpkg-query", kDpkgQuery), std::make_pair("apt-get", kAptGet),
                           std::make_pair("sudo", kSudo), std::make_pair("cmake", kCmake)}) {
    write_file(dir / (std::string("bin/") + stub.first), stub.second);
    chmod((dir / (std::string("bin/") + stub.first)).c_str(), 0755);
  }
  write_file(dir / "installed", kOtherPackages + c.installed);
  if (!c.plan.empty()) write_file(dir / "plan", c.plan);

  // The lock is held by this process while the script runs, and let go
  // after a while or not at all.
  write_file(dir / "lock", "");
  const int lock = open((dir / "lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(c.lock == Lock::kFree ? 0 : flock(lock, LOCK_EX), 0);
  std::thread release([&c, lock] {
    if (c.lock == Lock::kFreedAfterAWhile) std::this_thread::sleep_for(std::chrono::seconds(2));
    if (c.lock != Lock::kHeld) flock(lock, LOCK_UN);
  });

  // The script's own settings come from the case alone, not from the
  // environment the tests run in (scripts/build's caller may set them).
  std::vector<std::string> env;
  for (const char* setting : {"MORV_NO_INSTALL", "MORV_JOBS", "MORV_TARGETS", "MORV_EXTRA_PACKAGES",
                              "MORV_APT_LOCK_WAIT", "VTK_DIR"})
    env.insert(env.end(), {"-u", setting});
  env.insert(env.end(), {"PATH=" + (dir / "bin") + ":" + std::getenv("PATH"), "STUB_DIR=" + dir.path(),
                         "MORV_APT_LOCKS=" + (dir / "lock")});
  env.insert(env.end(), c.env.begin(), c.env.end());
  std::vector<std::string> args = {dir / "build"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const RunResult run = run_program(dir.path(), std::string(MORV_SOURCE_DIR) + "/scripts/build", args, env);
  release.join();
  close(lock);

  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(occurrences(run.err, c.err), c.err.empty() ? 0u : 1u) << run.err;
  if (c.refuses) {
    EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("scripts/build: ", 0), 0u) << run.err;
  }
  const std::string apt_calls = file_exists(dir / "apt-calls") ? read_file(dir / "apt-calls") : "";
  EXPECT_EQ(lines_of(apt_calls), c.apt_calls);
  if (!c.cmake_call.empty()) {
    const std::vector<std::string> cmake_calls = lines_of(read_file(dir / "cmake-calls"));
    ASSERT_FALSE(cmake_calls.empty());
    EXPECT_NE(cmake_calls[0].find(c.cmake_call), std::string::npos) << cmake_calls[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildScript, ::testing::Range<size_t>(0, build_cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(build_cases()[info.param].name);
                         });

}  // namespace
