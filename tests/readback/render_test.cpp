// morv_inspect render: a PNG picture under xvfb-run, and a plain error
// without a display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "conversion_fixture.h"
#include "test_support.h"

namespace {

// The shell's exit status is 0 only when it finds the command; what it prints is thrown away.
bool xvfb_run_present() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Width and height from the IHDR chunk of a PNG file; 0 when it is none.
void png_size(const std::string& bytes, uint32_t& width, uint32_t& height) {
  // Zeroed first, so that the early return below reports "no PNG" as 0 by 0. The 24 bytes needed
  // are the signature (8), chunk length (4), chunk type (4), width (4) and height (4).
  width = height = 0;
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) return;
  auto big_endian = [&](size_t at) {
    // Each byte passes through uint8_t because a signed char of 0x80 or more would be
    // sign-extended and set all the higher bits. The bytes 00 00 03 20 give 800.
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
  };
  width = big_endian(16);
  height = big_endian(20);
}

TEST(Render, WritesAPictureUnderXvfb) {
  if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
  const struct {
    const char* layout;
    std::vector<std::string> options;
  } cases[] = {
      {"file_type=0", {}},
      {"file_type=1", {"--variable", "1"}},
      {"file_type=2", {"--step", "1", "--variable", "0"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ASSERT_EQ(convert_tetra_box(dir, {c.layout, "file_number=3"}).status, 0);
    std::vector<std::string> args = {"render", "-o", "box.png", "out/run.qvi"};
    args.insert(args.begin() + 1, c.options.begin(), c.options.end());
    // The last argument is put in front of the command; -a makes xvfb-run pick a free server
    // number.
    RunResult run = run_inspect(dir.path(), args, {"xvfb-run", "-a"});
    ASSERT_EQ(run.status, 0) << c.layout << "\n" << run.err;
    uint32_t width = 0;
    uint32_t height = 0;
    png_size(read_file(dir / "box.png"), width, height);
    // No size is asked for on the command line, so this is the default size.
    EXPECT_EQ(width, 800u) << c.layout;
    EXPECT_EQ(height, 600u) << c.layout;
  }
}

TEST(Render, WithoutDisplayNamesXvfbRun) {
  TempDir dir;
  ASSERT_EQ(convert_tetra_box(dir, {"file_type=2"}).status, 0);
  // DISPLAY is removed from the child's environment, so the test gives the same result on a
  // desktop with a running X server.
  RunResult run = run_inspect(dir.path(), {"render", "-o", "box.png", "out/run.qvi"}, {"env", "-u", "DISPLAY"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "no display to render on (DISPLAY is not set): this VTK renders offscreen through an X server. Run it "
            "under xvfb-run -a (Debian package xvfb).\n");
  // The failure must come before any output file is created.
  EXPECT_FALSE(file_exists(dir / "box.png"));
}

}  // namespace
