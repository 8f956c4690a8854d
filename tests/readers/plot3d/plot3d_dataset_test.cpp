/*
 * Checks plot3d_read_grid on small files made from generated blocks. The first group writes a grid
 * in many encodings, reads it back and compares coordinates and extents; its failure tests
 * overwrite an int32 at a known byte, cut the file short or describe it wrongly, then look for the
 * message in the error log. The second group writes whole data sets and checks what the same call
 * takes from the headers of the solution and function step files: block offsets, counts and
 * dimensions. Byte positions are spelled out as sums that follow the record layout.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "plot3d_test.h"
#include "readers/plot3d/plot3d_config.h"
#include "readers/plot3d/plot3d_dataset.h"

using namespace morv;

namespace {

class Plot3dGridTest : public Plot3dDataSetTest {
 protected:
  // A failed read is recorded with the error log, but the test goes on and gets the set as the
  // read left it.
  Plot3dDataSet read() {
    Plot3dDataSet set;
    EXPECT_TRUE(plot3d_read_grid(param_, configuration(), set)) << error_log();
    return set;
  }
  // Reads, expecting the abort line with `text`; gives the error log.
  std::string read_aborting(const std::string& text) {
    Plot3dDataSet set;
    EXPECT_FALSE(plot3d_read_grid(param_, configuration(), set));
    // The period and the "!!##" after `text` are part of the search, so `text` must be the end of
    // the message, without its period.
    EXPECT_NE(error_log().find(" ##!! Error: " + text + ". !!## | Aborting at line "), std::string::npos)
        << error_log();
    return error_log();
  }
  // File and config are written from the same encoding, and the name grid.xyz matches the prefix
  // and suffix given to the config. A test that wants them to disagree has to write the two
  // itself.
  void write_grid(const std::string& bytes, const Plot3dEncoding& encoding) {
    write("grid.xyz", bytes);
    config(plot3d_config_lines("coordinate", "grid", "xyz", encoding));
  }
};

// The expected blocks are generated again from `dims` and narrowed to float, as the reader keeps
// floats even for files of doubles. An ASSERT here leaves this helper only, not the test that
// called it.
void expect_fixture_coordinates(const Plot3dDataSet& set, const std::vector<std::array<int32_t, 3>>& dims) {
  const std::vector<Plot3dFixtureBlock> blocks = plot3d_blocks(dims, 0, 0);
  ASSERT_EQ(set.nblocks, static_cast<int32_t>(dims.size()));
  for (size_t b = 0; b < dims.size(); ++b) {
    const Plot3dGridBlock& block = set.blocks[b];
    EXPECT_EQ(block.i, dims[b][0]);
    EXPECT_EQ(block.j, dims[b][1]);
    EXPECT_EQ(block.k, dims[b][2]);
    // This must hold before the loop, which indexes the fixture arrays by the block's own point
    // count.
    ASSERT_EQ(block.npoints, static_cast<int64_t>(blocks[b].x.size()));
    ASSERT_EQ(block.coords.nvars(), 3);
    for (int64_t p = 0; p < block.npoints; ++p) {
      ASSERT_EQ(block.coords.get(0, p), static_cast<float>(blocks[b].x[p])) << b << " " << p;
      ASSERT_EQ(block.coords.get(1, p), static_cast<float>(blocks[b].y[p])) << b << " " << p;
      ASSERT_EQ(block.coords.get(2, p), static_cast<float>(blocks[b].z[p])) << b << " " << p;
    }
  }
}

struct GridCase {
  const char* name;
  Plot3dEncoding encoding;
};

// The block count is not a parameter and keeps the default of Plot3dEncoding.
Plot3dEncoding encoding(bool text, bool big_endian, bool doubles, bool byte_counts, bool iblanks = false) {
  Plot3dEncoding e;
  e.text = text;
  e.big_endian = big_endian;
  e.doubles = doubles;
  e.byte_counts = byte_counts;
  e.iblanks = iblanks;
  return e;
}

// The first eight cases are every mix of byte order, precision and byte counts for binary files.
// Iblanks are then tried with a few encodings rather than with all.
const GridCase kGridCases[] = {
    {"little double counts", encoding(false, false, true, true)},
    {"little double plain", encoding(false, false, true, false)},
    {"little float counts", encoding(false, false, false, true)},
    {"little float plain", encoding(false, false, false, false)},
    {"big double counts", encoding(false, true, true, true)},
    {"big double plain", encoding(false, true, true, false)},
    {"big float counts", encoding(false, true, false, true)},
    {"big float plain", encoding(false, true, false, false)},
    {"text double", encoding(true, false, true, true)},
    {"text float", encoding(true, false, false, false)},
    {"big double counts iblanks", encoding(false, true, true, true, true)},
    {"little float plain iblanks", encoding(false, false, false, false, true)},
    {"text iblanks", encoding(true, false, true, false, true)},
};

TEST_F(Plot3dGridTest, EveryEncodingGivesTheSameCoordinates) {
  // Two of the blocks are one point thick along an axis, which a grid may be.
  const std::vector<std::array<int32_t, 3>> dims = {{3, 2, 2}, {1, 4, 3}, {2, 2, 1}};
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(c.name);
    write_grid(plot3d_grid_bytes(plot3d_blocks(dims, 0, 0), c.encoding), c.encoding);
    expect_fixture_coordinates(read(), dims);
  }
  // All the cases share one error log, so a message from any of them shows up here.
  EXPECT_EQ(error_log(), "");
}

TEST_F(Plot3dGridTest, ASingleBlockWithoutABlockCount) {
  Plot3dEncoding e;
  e.block_count = false;
  write_grid(plot3d_grid_bytes(plot3d_blocks({{4, 3, 2}}, 0, 0), e), e);
  expect_fixture_coordinates(read(), {{4, 3, 2}});
}

TEST_F(Plot3dGridTest, ExtentsOfEveryBlockAndOfAll) {
  Plot3dEncoding e;
  write_grid(plot3d_grid_bytes(plot3d_blocks({{3, 2, 2}, {2, 3, 4}}, 0, 0), e), e);
  const Plot3dDataSet set = read();
  // Block 0: x 0..2, y 0..0.5, z 0.125..2.125; block 1: x 0.25..1.25, y -1..0, z 0.125..6.125.
  EXPECT_EQ(set.min_x, 0.0f);
  EXPECT_EQ(set.max_x, 2.0f);
  // The total box mixes the blocks: min_y and max_z come from block 1, max_x and max_y from block
  // 0.
  EXPECT_EQ(set.min_y, -1.0f);
  EXPECT_EQ(set.max_y, 0.5f);
  EXPECT_EQ(set.min_z, 0.125f);
  EXPECT_EQ(set.max_z, 6.125f);
  const std::string log = run_log();
  const std::string lines =
      " =====================================================\n"
      " ==========       Reading Grid File    G    ==========\n"
      " =====================================================\n"
      " ## block =>[ min_x:+0.00000   min_y:+0.00000   min_z:+0.12500]   \n"
      " ## block =>[ max_x:+2.00000   max_y:+0.50000   max_z:+2.12500]   \n"
      " ## block =>[ min_x:+0.25000   min_y:-1.00000   min_z:+0.12500]   \n"
      " ## block =>[ max_x:+1.25000   max_y:+0.00000   max_z:+6.12500]   \n"
      " ## All blocks  =>[ min_x:+0.00000   min_y:-1.00000   min_z:+0.12500] \t \n"
      " ## All blocks  =>[ max_x:+2.00000   max_y:+0.50000   max_z:+6.12500] \t \n";
  // Only the end of the log is compared, as the config report and other lines may come before it.
  EXPECT_EQ(log.substr(log.size() - lines.size()), lines);
}

TEST_F(Plot3dGridTest, AMissingGridFile) {
  config("coordinate_file_prefix=none\ncoordinate_file_suffix=xyz\n");
  const std::string log = read_aborting("Failed to open grid file");
  // The failed open is logged first and the abort line after it; the substring keeps the first
  // line with its line feed.
  EXPECT_EQ(log.substr(0, log.find('\n') + 1), " ##filter_io_reader cannot open data file DIR/none.xyz \n");
  EXPECT_NE(log.find(" in filter/filter_io_plot3d/filter_io_plot3d_datasetg.\n"), std::string::npos);
}

// The grid bytes of the fixture blocks with the int32 at byte `at` replaced.
std::string patched(std::string bytes, size_t at, int32_t value) {
  // The bytes go in with the machine's own order, which must be the order of the encoding, and
  // `at` + 4 must not pass the end. The string is a copy, so a caller can patch the same original
  // again.
  std::memcpy(&bytes[at], &value, sizeof value);
  return bytes;
}

TEST_F(Plot3dGridTest, BlockCountsThatCannotBe) {
  Plot3dEncoding e;
  const std::string bytes = plot3d_grid_bytes(plot3d_blocks({{3, 2, 2}}, 0, 0), e);
  for (int32_t count : {0, -2}) {
    // Byte 4 is the block count itself, after the leading byte count of its record. The whole
    // record takes 4 + 4 + 4 = 12 bytes.
    write_grid(patched(bytes, 4, count), e);
    const std::string log = read_aborting("Failed to read grid file block dimensions");
    EXPECT_NE(log.find(" ##ERROR: DIR/grid.xyz gives a block count of " + std::to_string(count) + " \n"),
              std::string::npos);
  }
}

TEST_F(Plot3dGridTest, ABlockCountTheFileCannotHoldStopsTheReadBeforeAnyAllocation) {
  Plot3dEncoding e;
  e.byte_counts = false;
  // Without byte counts the block count is at byte 0. Each block needs three int32 dimensions, so
  // 2000000000 blocks need 24000000000 bytes, while the file has 12 for dimensions and 288 for
  // coordinates, 300 in all.
  write_grid(patched(plot3d_grid_bytes(plot3d_blocks({{3, 2, 2}}, 0, 0), e), 0, 2000000000), e);
  const std::string log = read_aborting("Failed to read grid file block dimensions");
  EXPECT_NE(log.find(" ##ERROR: DIR/grid.xyz holds 300 bytes after position 4, fewer than the 24000000000 needed \n"),
            std::string::npos);
}

TEST_F(Plot3dGridTest, DimensionsBelowOne) {
  Plot3dEncoding e;
  // 12 bytes of block count record, 4 of leading byte count and 16 for block 0's dimensions and
  // block 1's first one lead to the second dimension of block 1.
  write_grid(patched(plot3d_grid_bytes(plot3d_blocks({{3, 2, 2}, {2, 2, 2}}, 0, 0), e), 12 + 4 + 16, 0), e);
  const std::string log = read_aborting("Failed to read block dimensions");
  EXPECT_NE(log.find(" ##ERROR: block 1 of DIR/grid.xyz has dimensions 2 x 0 x 2 \n"), std::string::npos);
}

TEST_F(Plot3dGridTest, DimensionsTheFileCannotHoldEndBeforeAnyCoordinateArray) {
  Plot3dEncoding e;
  e.byte_counts = false;
  const std::string bytes = plot3d_grid_bytes(plot3d_blocks({{3, 2, 2}}, 0, 0), e);
  // Byte 4 is block 0's first dimension. With 4 the coordinates need 3 * 16 * 8 = 384 bytes, just
  // more than the 288 there are; with 2147483647 they need 206158430112, which does not fit in 32
  // bits.
  for (int32_t i : {4, 2147483647}) {
    write_grid(patched(bytes, 4, i), e);
    const std::string log = read_aborting("Failed to read coordinates");
    EXPECT_NE(log.find(" ##ERROR: DIR/grid.xyz holds 288 bytes after position 16, fewer than the "), std::string::npos)
        << log;
    EXPECT_NE(log.find(" in filter/filter_io_plot3d/filter_io_plot3d_coordinateblock.\n"), std::string::npos);
  }
}

TEST_F(Plot3dGridTest, AByteCountThatDisagreesWithTheDimensions) {
  Plot3dEncoding e;
  const std::string bytes = plot3d_grid_bytes(plot3d_blocks({{3, 2, 2}}, 0, 0), e);
  // The coordinate record starts after 12 + 20 bytes and holds 3 * 12 doubles.
  write_grid(patched(bytes, 32, 3 * 12 * 8 - 8), e);
  const std::string log = read_aborting("Incorrect FBLOCK size, verify _mode_usebytecount settings");
  // The data starts at 36, after the leading byte count at 32. By the dimensions it ends at 36 +
  // 288 = 324, by the patched count of 280 at 316.
  EXPECT_EQ(log.substr(0, log.find('\n') + 1),
            " ##ERROR: !! FBLOCK: SIZE INCORRECT !!( End at 324, but expected:316)\n");
}

TEST_F(Plot3dGridTest, ByteCountsExpectedWhereTheFileHasNone) {
  Plot3dEncoding e;
  e.byte_counts = false;
  // write_grid would give a config that fits the file. Here the file starts with the block count
  // 2, just where the config promises a byte count.
  write("grid.xyz", plot3d_grid_bytes(plot3d_blocks({{3, 2, 2}, {2, 2, 2}}, 0, 0), e));
  Plot3dEncoding counted;
  config(plot3d_config_lines("coordinate", "grid", "xyz", counted));
  read_aborting("Incorrect FBLOCK size, verify _mode_usebytecount settings");
}

TEST_F(Plot3dGridTest, AGridThatEndsEarly) {
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(c.name);
    std::string bytes = plot3d_grid_bytes(plot3d_blocks({{3, 2, 2}, {2, 2, 2}}, 0, 0), c.encoding);
    // Binary files lose their last 8 bytes, text files the line of the last block.
    write_grid(bytes.substr(0, c.encoding.text ? bytes.rfind('\n', bytes.size() - 2) + 1 : bytes.size() - 8),
               c.encoding);
    Plot3dDataSet set;
    // Only the result is checked, so the cases are free to fail at different places with different
    // messages.
    EXPECT_FALSE(plot3d_read_grid(param_, configuration(), set));
  }
}

TEST_F(Plot3dGridTest, ATextGridWithAWordThatIsNoNumberWarns) {
  Plot3dEncoding e;
  e.text = true;
  std::string bytes = plot3d_grid_bytes(plot3d_blocks({{3, 2, 2}}, 0, 0), e);
  // The first two lines hold the block count and the dimensions, so the coordinates start after
  // the second line feed.
  bytes.replace(bytes.find("\n", bytes.find("\n") + 1) + 1, 1, "x");  // the first x value
  write_grid(bytes, e);
  const Plot3dDataSet set = read();
  EXPECT_EQ(set.blocks[0].coords.get(0, 0), 0.0f);
  // A bad word among the coordinates is a warning and no abort: read() above still expects
  // success.
  EXPECT_NE(run_log().find(" ##WARN: break at index 0 in filter_io_readBuffer_ASCII\n"), std::string::npos);
}

TEST_F(Plot3dGridTest, TextIblanksThatEndEarly) {
  Plot3dEncoding e;
  e.text = true;
  e.iblanks = true;
  const std::string bytes = plot3d_grid_bytes(plot3d_blocks({{3, 2, 2}}, 0, 0), e);
  // The last iblanks ("0 1 0 " and the line feed) are cut off.
  write_grid(bytes.substr(0, bytes.size() - 7), e);
  const std::string log = read_aborting("Failed to read Iblank information");
  // The 3 x 2 x 2 block has 12 points and needs an iblank for each; with three cut off, 9 are
  // left.
  EXPECT_NE(log.find(" ##ERROR: filter_io_readBuffer_ASCII - Expected 12 objects, but the file ends after 9 \n"),
            std::string::npos)
      << log;
}

// Adds nothing to the grid fixture; it gives the step file tests a group name of their own.
class Plot3dStepHeaderTest : public Plot3dGridTest {};

TEST_F(Plot3dStepHeaderTest, OffsetsOfTheBlocksInTheStepFiles) {
  Plot3dFiles files;
  files.dims = {{3, 2, 2}, {2, 3, 4}, {1, 1, 5}};
  files.nfunction = 3;
  for (bool counts : {true, false}) {
    for (bool doubles : {true, false}) {
      files.solution.byte_counts = files.function.byte_counts = counts;
      files.solution.doubles = files.function.doubles = doubles;
      write_data_set(files);
      const Plot3dDataSet set = read();
      // c is the size of one byte count, and a record has two of them, before and after its data;
      // e is the size of one value.
      const int64_t c = counts ? 4 : 0, e = doubles ? 8 : 4;
      ASSERT_EQ(set.sblock_offsets.size(), 3u);
      // Block 0 starts after the block count record and the dimensions record with three int32 per
      // block. With byte counts that is 12 + 44 = 56.
      EXPECT_EQ(set.sblock_offsets[0], (2 * c + 4) + (2 * c + 12 * 3));
      // A solution block is two records, 4 header values and 5 values per point, hence four byte
      // counts. With doubles and counts, block 0 takes 64 * 8 + 16 = 528 bytes, so block 1 starts
      // at 584.
      EXPECT_EQ(set.sblock_offsets[1], set.sblock_offsets[0] + (4 + 5 * 12) * e + 4 * c);
      EXPECT_EQ(set.sblock_offsets[2], set.sblock_offsets[1] + (4 + 5 * 24) * e + 4 * c);
      // Function files store four int32 per block, the dimensions and the number of variables, and
      // their blocks have one record and no header. With doubles and counts the offsets start 68,
      // 364.
      EXPECT_EQ(set.fblock_offsets[0], (2 * c + 4) + (2 * c + 16 * 3));
      EXPECT_EQ(set.fblock_offsets[1], set.fblock_offsets[0] + 3 * 12 * e + 2 * c);
      EXPECT_EQ(set.fblock_offsets[2], set.fblock_offsets[1] + 3 * 24 * e + 2 * c);
      for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(set.sblocks[b].npoints, set.blocks[b].npoints);
        EXPECT_EQ(set.fblocks[b].nvars, 3);
      }
    }
  }
}

TEST_F(Plot3dStepHeaderTest, StepFilesWithoutABlockCountHaveOffsetsWithoutIt) {
  Plot3dFiles files;
  files.solution.block_count = files.function.block_count = false;
  write_data_set(files);
  const Plot3dDataSet set = read();
  // The 12 bytes of the block count record are gone; what is left is one record with its two byte
  // counts and 12 bytes for each of the two blocks, or 16 in the function file.
  EXPECT_EQ(set.sblock_offsets[0], 8 + 24);
  EXPECT_EQ(set.fblock_offsets[0], 8 + 32);
}

TEST_F(Plot3dStepHeaderTest, ABlockCountOtherThanTheGridsStopsTheRead) {
  Plot3dFiles files;
  param_.end_step = 1;
  write_data_set(files);
  write("q000001.q", plot3d_solution_bytes(plot3d_blocks({{3, 2, 2}, {2, 3, 4}, {1, 1, 1}}, 0, 1), files.solution));
  Plot3dDataSet set;
  EXPECT_FALSE(plot3d_read_grid(param_, configuration(), set));
  // The log holds this line and no abort line after it, so read_aborting would not fit here.
  EXPECT_EQ(error_log(), " ERROR: Number of blocks not matching: 2 != 3 \n");
}

TEST_F(Plot3dStepHeaderTest, ABlockCountThatCannotBeReadStopsTheReadAfterEveryFile) {
  Plot3dFiles files;
  files.solution.byte_counts = false;
  param_.end_step = 1;
  write_data_set(files);
  // Two bytes are fewer than the four of the int32 block count. The name has a number because the
  // run covers steps 0 and 1.
  write("q000000.q", "ab");
  const std::string log = read_aborting("Failed to read solution file block counts");
  EXPECT_NE(log.find(" in filter/filter_io_plot3d/filter_io_plot3d_datasets.\n"), std::string::npos);
}

TEST_F(Plot3dStepHeaderTest, AMissingStepFile) {
  Plot3dFiles files;
  param_.end_step = 1;
  write_data_set(files);
  // The file is removed after the data set is written, so the config and the other step files stay
  // complete.
  std::remove((dir_ / "f000001.f").c_str());
  const std::string log = read_aborting("Failed to open function step data file");
  EXPECT_EQ(log.substr(0, log.find('\n') + 1), " ##filter_io_reader cannot open data file DIR/f000001.f \n");
  EXPECT_NE(log.find(" in filter/filter_io_plot3d/filter_io_plot3d_datasetf.\n"), std::string::npos);
}

TEST_F(Plot3dStepHeaderTest, SolutionBlocksOfOtherDimensionsThanTheGrids) {
  Plot3dFiles files;
  write_data_set(files);
  // 2 x 4 x 3 and 2 x 3 x 4 both have 24 points, so the files are of equal size and a comparison
  // of point counts would miss the difference.
  write("q.q", plot3d_solution_bytes(plot3d_blocks({{3, 2, 2}, {2, 4, 3}}, 0, 0), files.solution));
  const std::string log = read_aborting("Solution file blocks do not match the grid");
  EXPECT_NE(log.find(" ##ERROR: block 1 of DIR/q.q has dimensions 2 x 4 x 3, the grid block 2 x 3 x 4 \n"),
            std::string::npos);
}

TEST_F(Plot3dStepHeaderTest, NegativeFunctionVariableCounts) {
  Plot3dFiles files;
  write_data_set(files);
  std::string bytes = read_file(dir_ / "f.f");
  // After the 12 byte count record and the leading byte count come 16 bytes for block 0 and 12 for
  // block 1's dimensions, which leads to block 1's variable count.
  write("f.f", patched(bytes, 12 + 4 + 28, -1));
  const std::string log = read_aborting("Function file blocks do not match the grid");
  EXPECT_NE(log.find(" ##ERROR: block 1 of DIR/f.f has -1 variables \n"), std::string::npos);
}

TEST_F(Plot3dStepHeaderTest, FunctionVariableCountsTheFileCannotHold) {
  Plot3dFiles files;
  files.function.byte_counts = false;
  write_data_set(files);
  std::string bytes = read_file(dir_ / "f.f");
  // Without byte counts, block 0's variable count follows the block count and three dimensions. A
  // million variables at 12 points need 96000000 bytes as doubles.
  write("f.f", patched(bytes, 4 + 12, 1000000));
  const std::string log = read_aborting("Function file blocks do not match the grid");
  EXPECT_NE(log.find(" ##ERROR: DIR/f.f holds "), std::string::npos);
}

TEST_F(Plot3dStepHeaderTest, StepFileNames) {
  Plot3dFileConfig q;
  q.file_prefix = "flow";
  q.file_suffix = "q";
  param_.in_dir = "/data";
  // Only names are built here, so the directory need not exist. A run of step 0 alone has no
  // number in its file names.
  EXPECT_EQ(plot3d_step_file_name(param_, q, 0), "/data/flow.q");
  param_.start_step = 3;
  param_.end_step = 5;
  EXPECT_EQ(plot3d_step_file_name(param_, q, 0), "/data/flow000003.q");
  // The last argument counts from start_step, so 2 means step 5, written with six digits.
  EXPECT_EQ(plot3d_step_file_name(param_, q, 2), "/data/flow000005.q");
  param_.start_step = 0;
  param_.end_step = 1;
  // Step 0 gets a number as soon as the run has more than that one step.
  EXPECT_EQ(plot3d_step_file_name(param_, q, 0), "/data/flow000000.q");
}

}  // namespace
