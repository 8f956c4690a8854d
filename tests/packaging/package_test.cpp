// The Debian package that cpack makes from the build folder, unpacked into
// a scratch root: its programs convert the bundled example and check the
// output set, and it carries the manual pages, the completion and the
// README, depending on the VTK runtime it was built against.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

std::string package_in(const std::string& dir) {
  for (const std::string& name : list_dir(dir)) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".deb") == 0) return dir + "/" + name;
  }
  return "";
}

TEST(Package, ItsProgramsConvertTheExample) {
  TempDir dir;
  const RunResult cpack =
      run_program(dir.path(), MORV_CPACK, {"--config", std::string(MORV_BUILD_DIR) + "/CPackConfig.cmake", "-G", "DEB",
                                           "-B", dir / "package"});
  ASSERT_EQ(cpack.status, 0) << cpack.out << cpack.err;
  const std::string deb = package_in(dir / "package");
  ASSERT_NE(deb, "") << cpack.out;
  ASSERT_EQ(run_program(dir.path(), "dpkg-deb", {"-x", deb, dir / "root"}).status, 0);

  const std::string usr = dir / "root/usr";
  for (const char* file : {"share/man/man1/morv_filter.1.gz", "share/man/man1/morv_inspect.1.gz",
                           "share/bash-completion/completions/morv_filter",
                           "share/bash-completion/completions/morv_inspect", "share/doc/morv-filter/README.md"})
    EXPECT_TRUE(file_exists(usr + "/" + file)) << file;
  const RunResult depends = run_program(dir.path(), "dpkg-deb", {"-f", deb, "Depends"});
  EXPECT_NE(depends.out.find("libvtk9"), std::string::npos) << depends.out;
  for (const char* page : {"morv_filter.1.gz", "morv_inspect.1.gz"}) {
    const RunResult man = run_program(
        dir.path(), "sh", {"-c", "zcat \"$0\" | groff -man -Tutf8 -ww -z 2>&1", usr + "/share/man/man1/" + page});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.out, "") << page;
  }

  // The example's parameter file, reading its data where it lies.
  write_file(dir / "param.txt", read_file(std::string(MORV_EXAMPLES) + "/ucd_binary.txt") + "in_dir=" +
                                    MORV_EXAMPLES + "/ucd_binary\nout_dir=out\n");
  const RunResult run = run_program(dir.path(), usr + "/bin/morv_filter", {"param.txt"},
                                    {"FILTER_LOGFILE=run.log", "FILTER_ERRFILE=err.log"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(file_exists(dir / "err.log.0000"));
  const RunResult verify = run_program(dir.path(), usr + "/bin/morv_inspect", {"verify", "out/box.qvi"});
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
}

}  // namespace
