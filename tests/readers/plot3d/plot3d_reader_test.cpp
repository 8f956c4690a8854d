/*
 * Runs Plot3dReader the way a conversion does and compares what arrives in mesh_ and variables_
 * with the values the fixture files were generated from. The order is fixed: write the data set,
 * prepare the reader, open or convert a block, then read steps for that block. Each node's values
 * hold the solution variables first and the function variables after them, and the value ranges
 * are kept per step. Later tests damage a step file or the config and check that the method
 * returns false and what the error log says.
 */
#include <gtest/gtest.h>

#include "plot3d_test.h"
#include "readers/plot3d/plot3d_reader.h"

using namespace morv;

namespace {

class Plot3dReaderTest : public Plot3dConversionTest {
 protected:
  // Checks m_values of block b in `step` against the fixture: q1..q5 (when
  // `q`), then f function variables.
  void expect_block_values(int32_t b, int step, bool q, int f) {
    // Function variables start after the five solution variables, or at 0 when there is no
    // solution.
    const int lead = q ? 5 : 0;
    ASSERT_EQ(variables_.m_nkinds, lead + f);
    // The nodes are those of the block last loaded into mesh_, so b must be that block.
    for (int64_t n = 0; n < mesh_.m_nnodes; ++n) {
      // `q` in the loop condition skips the solution part when the data set has none.
      for (int v = 0; q && v < 5; ++v)
        ASSERT_EQ(value(n, v), static_cast<float>(plot3d_q_value(step, b, v, n))) << n << " q" << v;
      for (int v = 0; v < f; ++v)
        ASSERT_EQ(value(n, lead + v), static_cast<float>(plot3d_f_value(step, b, v, n))) << n << " f" << v;
    }
  }
};

TEST_F(Plot3dReaderTest, TheBlockAsAGridOfHexahedraInIndexSpace) {
  Plot3dFiles files;
  write_data_set(files);
  std::unique_ptr<Plot3dReader> reader = prepared();
  ASSERT_EQ(reader->block_count(), 2);
  // Block 1 is 2 x 3 x 4: 24 nodes, and one cell fewer than points along each axis, 1 * 2 * 3 = 6
  // hexahedra with 8 corners each, 48 connections.
  open_block(*reader, 1);
  ASSERT_TRUE(reader->read_mesh(mesh_, variables_));
  EXPECT_EQ(mesh_.struct_grid, 1);
  EXPECT_EQ(mesh_.grid.ndim, 3);
  EXPECT_EQ(mesh_.grid.dim1, 2);
  EXPECT_EQ(mesh_.grid.dim2, 3);
  EXPECT_EQ(mesh_.grid.dim3, 4);
  EXPECT_EQ(mesh_.m_nnodes, 24);
  EXPECT_EQ(mesh_.m_nelements, 1 * 2 * 3);
  EXPECT_EQ(mesh_.m_connectsize, 48);
  EXPECT_EQ(mesh_.m_elemcoms, 8);
  EXPECT_EQ(mesh_.m_element_type, kHexahedron);
  // Five solution and two function variables.
  EXPECT_EQ(variables_.m_nkinds, 7);
  EXPECT_EQ(variables_.m_ncomponents, 7);
  EXPECT_EQ(mesh_.grid.veclen, 7);
  // The default field type "irregular": the block's own index box.
  EXPECT_TRUE(mesh_.grid.index_space);
  // The index box runs from 0 to one less than the number of points, here 1, 2 and 3.
  EXPECT_EQ(std::vector<float>(mesh_.m_min, mesh_.m_min + 3), std::vector<float>({0, 0, 0}));
  EXPECT_EQ(std::vector<float>(mesh_.m_max, mesh_.m_max + 3), std::vector<float>({1, 2, 3}));
  // The extent of all blocks: x 0..2, y -1..0.5, z 0.125..6.125.
  EXPECT_EQ(std::vector<float>(mesh_.grid.min_ext, mesh_.grid.min_ext + 3), std::vector<float>({0, -1, 0.125f}));
  EXPECT_EQ(std::vector<float>(mesh_.grid.max_ext, mesh_.grid.max_ext + 3), std::vector<float>({2, 0.5f, 6.125f}));
}

TEST_F(Plot3dReaderTest, AFieldTypeWithoutIrregularUsesTheExtentOfAllBlocks) {
  Plot3dFiles files;
  // The field type belongs to the whole data set, so setting it in the function section works as
  // well.
  files.extra_config = "function_field_type=rectilinear\n";
  write_data_set(files);
  std::unique_ptr<Plot3dReader> reader = prepared();
  // Both blocks must get the same box although their own extents differ.
  for (int32_t b = 0; b < 2; ++b) {
    open_block(*reader, b);
    ASSERT_TRUE(reader->read_mesh(mesh_, variables_));
    EXPECT_FALSE(mesh_.grid.index_space);
    EXPECT_EQ(std::vector<float>(mesh_.m_min, mesh_.m_min + 3), std::vector<float>({0, -1, 0.125f}));
    EXPECT_EQ(std::vector<float>(mesh_.m_max, mesh_.m_max + 3), std::vector<float>({2, 0.5f, 6.125f}));
    EXPECT_EQ(std::vector<float>(mesh_.grid.min_ext, mesh_.grid.min_ext + 3), std::vector<float>({0, -1, 0.125f}));
  }
}

TEST_F(Plot3dReaderTest, ABlockWithOnePointAlongAnAxisHasNoCells) {
  Plot3dFiles files;
  // (4 - 1) * (1 - 1) * (3 - 1) gives no cells, but the 4 * 1 * 3 = 12 nodes remain and read_mesh
  // still succeeds.
  files.dims = {{4, 1, 3}};
  write_data_set(files);
  std::unique_ptr<Plot3dReader> reader = prepared();
  open_block(*reader, 0);
  ASSERT_TRUE(reader->read_mesh(mesh_, variables_));
  EXPECT_EQ(mesh_.m_nnodes, 12);
  EXPECT_EQ(mesh_.m_nelements, 0);
  EXPECT_EQ(mesh_.m_connectsize, 0);
}

TEST_F(Plot3dReaderTest, CoordinatesOfTheCurrentBlock) {
  Plot3dFiles files;
  write_data_set(files);
  std::unique_ptr<Plot3dReader> reader = prepared();
  const auto blocks = plot3d_blocks(files.dims, 0, 0);
  // Going from the last block to the first shows that blocks need not be read in file order.
  for (int32_t b = 1; b >= 0; --b) {
    convert_block(*reader, b);
    for (int64_t n = 0; n < mesh_.m_nnodes; ++n) {
      // Coordinates are interleaved, x, y and z of one node side by side, while the fixture keeps
      // one array per axis.
      ASSERT_EQ(mesh_.m_coords[3 * n], static_cast<float>(blocks[b].x[n]));
      ASSERT_EQ(mesh_.m_coords[3 * n + 1], static_cast<float>(blocks[b].y[n]));
      ASSERT_EQ(mesh_.m_coords[3 * n + 2], static_cast<float>(blocks[b].z[n]));
    }
    // The box of the nodes is the data set's extent.
    EXPECT_EQ(std::vector<float>(mesh_.m_min, mesh_.m_min + 3), std::vector<float>({0, -1, 0.125f}));
    EXPECT_EQ(std::vector<float>(mesh_.m_max, mesh_.m_max + 3), std::vector<float>({2, 0.5f, 6.125f}));
  }
  const std::string log = run_log();
  EXPECT_NE(log.find(" |||| read geom data start.\n |||| read geom data end.\n"), std::string::npos);
}

TEST_F(Plot3dReaderTest, SevenKindsFromFiveSolutionAndTwoFunctionVariables) {
  Plot3dFiles files;
  param_.end_step = 1;
  write_data_set(files);
  std::unique_ptr<Plot3dReader> reader = prepared();
  for (int32_t b = 0; b < 2; ++b) {
    convert_block(*reader, b);
    for (int step = 0; step <= 1; ++step) {
      // Every step is read into the same values, so they have to be checked before the next read
      // replaces them.
      ASSERT_TRUE(reader->read_step(step, mesh_, variables_));
      expect_block_values(b, step, true, 2);
    }
    // Step 1's ranges in entries 7 to 13: q_v from point 0 to the last point,
    // the function variables likewise.
    const int64_t last = mesh_.m_nnodes - 1;
    // Ranges are stored at step * 7 + variable: solution variable 0 of step 1 is entry 7 and
    // function variable 0 is entry 7 + 5 = 12. The fixture values grow with the point number, so
    // the first point has the minimum and the last the maximum.
    for (int v = 0; v < 5; ++v) {
      EXPECT_EQ(variables_.m_value_min[7 + v], static_cast<float>(plot3d_q_value(1, b, v, 0)));
      EXPECT_EQ(variables_.m_value_max[7 + v], static_cast<float>(plot3d_q_value(1, b, v, last)));
      // Step 0's ranges must still be there after step 1 was read.
      EXPECT_EQ(variables_.m_value_min[v], static_cast<float>(plot3d_q_value(0, b, v, 0)));
    }
    for (int v = 0; v < 2; ++v) {
      EXPECT_EQ(variables_.m_value_min[12 + v], static_cast<float>(plot3d_f_value(1, b, v, 0)));
      EXPECT_EQ(variables_.m_value_max[12 + v], static_cast<float>(plot3d_f_value(1, b, v, last)));
    }
  }
  EXPECT_EQ(error_log(), "");
  const std::string log = run_log();
  // The log counts blocks from 0, so this is the second block.
  EXPECT_NE(log.find(" ## plot3d_getBlockValuesForTstep for block: 000001, step:000001\n"
                     " #### Read function block  1 step 1  into m_values[]\n"),
            std::string::npos);
}

TEST_F(Plot3dReaderTest, StepsThreeToFiveReadNumbersThreeToFive) {
  Plot3dFiles files;
  param_.start_step = 3;
  param_.end_step = 5;
  write_data_set(files);
  EXPECT_TRUE(file_exists(dir_ / "q000003.q"));
  EXPECT_TRUE(file_exists(dir_ / "f000005.f"));
  std::unique_ptr<Plot3dReader> reader = prepared();
  convert_block(*reader, 1);
  for (int step = 3; step <= 5; ++step) {
    // read_step takes the step's own number, not its position in the run.
    ASSERT_TRUE(reader->read_step(step, mesh_, variables_));
    expect_block_values(1, step, true, 2);
  }
  // Ranges go by position: step 5 is the third step of the run, so its entries start at 2 * 7 =
  // 14.
  EXPECT_EQ(variables_.m_value_min[2 * 7], static_cast<float>(plot3d_q_value(5, 1, 0, 0)));
}

TEST_F(Plot3dReaderTest, StepZeroAloneReadsFilesWithoutANumber) {
  Plot3dFiles files;
  write_data_set(files);
  // With start and end both 0 the file names have no step number.
  EXPECT_TRUE(file_exists(dir_ / "q.q"));
  std::unique_ptr<Plot3dReader> reader = prepared();
  convert_block(*reader, 0);
  ASSERT_TRUE(reader->read_step(0, mesh_, variables_));
  expect_block_values(0, 0, true, 2);
}

struct StepCase {
  const char* name;
  Plot3dEncoding encoding;
};

// Unlike the grid cases, these also vary the block count, which step files may lack even with
// several blocks because the grid already gives the number.
Plot3dEncoding step_encoding(bool text, bool big_endian, bool doubles, bool byte_counts, bool block_count) {
  Plot3dEncoding e;
  e.text = text;
  e.big_endian = big_endian;
  e.doubles = doubles;
  e.byte_counts = byte_counts;
  e.block_count = block_count;
  return e;
}

const StepCase kStepCases[] = {
    {"big double counts", step_encoding(false, true, true, true, true)},
    {"little float plain", step_encoding(false, false, false, false, true)},
    {"little double counts, no block count", step_encoding(false, false, true, true, false)},
    {"big float plain, no block count", step_encoding(false, true, false, false, false)},
    {"text double", step_encoding(true, false, true, false, true)},
    {"text float, no block count", step_encoding(true, false, false, false, false)},
};

TEST_F(Plot3dReaderTest, EveryBlockOfEveryStepInEveryEncoding) {
  Plot3dFiles files;
  files.dims = {{3, 2, 2}, {2, 3, 4}, {5, 1, 2}};
  files.nfunction = 3;
  param_.start_step = 1;
  param_.end_step = 2;
  for (const StepCase& c : kStepCases) {
    SCOPED_TRACE(c.name);
    // Only the step files change their encoding; the grid keeps its own, block count included.
    files.solution = files.function = c.encoding;
    write_data_set(files);
    // The files were just rewritten, so each case needs a new reader that takes in their headers
    // and config again.
    std::unique_ptr<Plot3dReader> reader = prepared();
    for (int32_t b = 0; b < 3; ++b) {
      convert_block(*reader, b);
      for (int step = 1; step <= 2; ++step) {
        ASSERT_TRUE(reader->read_step(step, mesh_, variables_));
        expect_block_values(b, step, true, 3);
      }
    }
  }
  EXPECT_EQ(error_log(), "");
}

TEST_F(Plot3dReaderTest, ASolutionSectionCountsFiveVariablesWhateverItsNumVars) {
  Plot3dFiles files;
  // If this 7 were used, there would be 9 kinds and the function variables would start at index 7
  // instead of 5.
  files.extra_config = "solution_num_vars=7\n";
  write_data_set(files);
  std::unique_ptr<Plot3dReader> reader = prepared();
  convert_block(*reader, 0);
  EXPECT_EQ(variables_.m_nkinds, 7);  // 5 + 2
  ASSERT_TRUE(reader->read_step(0, mesh_, variables_));
  expect_block_values(0, 0, true, 2);
}

TEST_F(Plot3dReaderTest, MoreThanSixteenFunctionVariables) {
  Plot3dFiles files;
  files.nfunction = 18;
  // Without a solution the function variables start at index 0, so the last of the 18 has index
  // 17.
  files.with_solution = false;
  write_data_set(files);
  std::unique_ptr<Plot3dReader> reader = prepared();
  convert_block(*reader, 1);
  ASSERT_TRUE(reader->read_step(0, mesh_, variables_));
  expect_block_values(1, 0, false, 18);
  // Block 1 has 24 points, so its largest value is at point 23.
  EXPECT_EQ(variables_.m_value_max[17], static_cast<float>(plot3d_f_value(0, 1, 17, 23)));
}

TEST_F(Plot3dReaderTest, ASolutionAlone) {
  Plot3dFiles files;
  files.with_function = false;
  write_data_set(files);
  std::unique_ptr<Plot3dReader> reader = prepared();
  convert_block(*reader, 1);
  ASSERT_TRUE(reader->read_step(0, mesh_, variables_));
  // The kinds are the five of the solution, with nothing after them.
  expect_block_values(1, 0, true, 0);
}

TEST_F(Plot3dReaderTest, AGridAloneHasNoKinds) {
  Plot3dFiles files;
  files.with_function = files.with_solution = false;
  write_data_set(files);
  std::unique_ptr<Plot3dReader> reader = prepared();
  convert_block(*reader, 0);
  EXPECT_EQ(variables_.m_nkinds, 0);
  // With no step files there is nothing to read, and that counts as success.
  EXPECT_TRUE(reader->read_step(0, mesh_, variables_));
}

TEST_F(Plot3dReaderTest, SeveralBlocksNeedFileTypeZero) {
  Plot3dFiles files;
  write_data_set(files);
  for (int8_t file_type : {1, 2}) {
    param_.file_type = file_type;
    std::unique_ptr<Reader> reader = make_plot3d_reader(param_);
    EXPECT_FALSE(reader->prepare());
  }
  // Both failures add to one log, and neither writes an abort line.
  EXPECT_EQ(error_log(),
            " multi-block PLOT3D needs file_type 0: the data set has 2 blocks, file_type is 1.\n"
            " multi-block PLOT3D needs file_type 0: the data set has 2 blocks, file_type is 2.\n");
}

TEST_F(Plot3dReaderTest, OneBlockConvertsInEveryLayout) {
  Plot3dFiles files;
  files.dims = {{3, 2, 2}};
  write_data_set(files);
  // File type 2 is refused for two blocks but accepted for one.
  param_.file_type = 2;
  std::unique_ptr<Plot3dReader> reader = prepared();
  EXPECT_EQ(reader->block_count(), 1);
}

// The stages of the read are marked in the run log; standard output stays
// the summary's.
TEST_F(Plot3dReaderTest, StageMarksGoToTheRunLogOnly) {
  Plot3dFiles files;
  write_data_set(files);
  // Capturing starts before the reader is prepared, so output from any later stage would be
  // caught.
  testing::internal::CaptureStdout();
  std::unique_ptr<Plot3dReader> reader = prepared();
  convert_block(*reader, 1);
  ASSERT_TRUE(reader->read_step(0, mesh_, variables_));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::string log = run_log();
  size_t at = 0;
  for (const char* mark : {" Initializing\n", " Reading Grid Coordinates\n"}) {
    // Each search starts where the last mark was found, so the marks must come in this order.
    at = log.find(mark, at);
    ASSERT_NE(at, std::string::npos) << mark << " in order in\n" << log;
  }
  // The driver writes each block's heading before the block.
  EXPECT_EQ(reader->block_title(1), "Converting block 2 of 2 =>\n");
}

TEST_F(Plot3dReaderTest, AStepFileThatEndsEarly) {
  Plot3dFiles files;
  param_.end_step = 1;
  write_data_set(files);
  const std::string bytes = read_file(dir_ / "q000001.q");
  // Block 1 is the last in the file, so the lost 20 bytes are its own. Step 0 lies in another file
  // and still reads.
  write("q000001.q", bytes.substr(0, bytes.size() - 20));
  std::unique_ptr<Plot3dReader> reader = prepared();
  convert_block(*reader, 1);
  ASSERT_TRUE(reader->read_step(0, mesh_, variables_));
  EXPECT_FALSE(reader->read_step(1, mesh_, variables_));
  EXPECT_NE(error_log().find(" ##!! Error: Failed to read solution block data. !!## | Aborting at line "),
            std::string::npos)
      << error_log();
  EXPECT_NE(error_log().find(" in filter/filter_io_plot3d/filter_io_plot3d_solutionblock.\n"), std::string::npos);
}

TEST_F(Plot3dReaderTest, ATextSolutionHeaderThatIsNoNumber) {
  Plot3dFiles files;
  files.solution.text = true;
  write_data_set(files);
  std::string bytes = read_file(dir_ / "q.q");
  // Block 1's header: the line after the count, the dimensions and block 0's two records.
  size_t at = 0;
  // Each turn moves past one line feed, so after four turns `at` is the start of the fifth line.
  for (int line = 0; line < 4; ++line) at = bytes.find('\n', at) + 1;
  bytes.replace(at, 3, "abc");
  write("q.q", bytes);
  std::unique_ptr<Plot3dReader> reader = prepared();
  convert_block(*reader, 1);
  EXPECT_FALSE(reader->read_step(0, mesh_, variables_));
  // The bad word is the first header value, so nothing is read. Unlike a bad word among grid
  // coordinates, this ends the read.
  EXPECT_NE(error_log().find(" ##ERROR: readTuple - Expected 1 object of type %lf, but was only able to read 0 \n"),
            std::string::npos);
  EXPECT_NE(error_log().find(" ##!! Error: Failed to read solution block header (mach,alpha,reyn,time. !!## |"),
            std::string::npos)
      << error_log();
}

TEST_F(Plot3dReaderTest, AStepRecordWhoseByteCountDisagrees) {
  Plot3dFiles files;
  param_.end_step = 1;
  write_data_set(files);
  std::string bytes = read_file(dir_ / "f000001.f");
  // Block 0's record: after 12 + (8 + 32) bytes.
  const int32_t wrong = 2 * 12 * 8 + 8;
  // The data starts at 56, after this byte count. Two variables at 12 points take 192 bytes and
  // end at 248; the wrong count of 200 puts the end at 256.
  std::memcpy(&bytes[52], &wrong, 4);
  write("f000001.f", bytes);
  std::unique_ptr<Plot3dReader> reader = prepared();
  convert_block(*reader, 0);
  EXPECT_FALSE(reader->read_step(1, mesh_, variables_));
  EXPECT_EQ(error_log().substr(0, error_log().find('\n') + 1),
            " ##ERROR: !! FBLOCK: SIZE INCORRECT !!( End at 248, but expected:256)\n");
}

// Input a read cannot go on with: the Reader method gives false, and the
// abort line is the last line of the error log, its line number and source
// as they have always been.
struct AbortCase {
  // Becomes part of the test's name, so it may hold no blanks, unlike the names in the step cases.
  const char* name;
  const char* config;     // nullptr: the data set's own
  const char* step_file;  // cut short by 20 bytes, or nullptr
  bool in_prepare;        // else in the read of step 1 of block 2
  // Compared with the whole log, so lines before the abort line count too.
  const char* error_log;
};

class Plot3dAbortTest : public Plot3dConversionTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(Plot3dAbortTest, TheMethodGivesFalseAfterTheAbortLine) {
  const AbortCase& c = GetParam();
  Plot3dFiles files;
  param_.end_step = 1;
  write_data_set(files);
  // This has to follow write_data_set, which writes a config of its own that would otherwise
  // replace this one.
  if (c.config != nullptr) config(c.config);
  if (c.step_file != nullptr) {
    const std::string bytes = read_file(dir_ / c.step_file);
    write(c.step_file, bytes.substr(0, bytes.size() - 20));
  }
  // Built directly and not by prepared(), because the result of prepare() is itself under test.
  Plot3dReader reader(param_);
  if (c.in_prepare) {
    EXPECT_FALSE(reader.prepare());
  } else {
    ASSERT_TRUE(reader.prepare()) << error_log();
    convert_block(reader, 1);
    // Step 0 has to succeed first, which ties the failure to the file of step 1.
    ASSERT_TRUE(reader.read_step(0, mesh_, variables_));
    EXPECT_FALSE(reader.read_step(1, mesh_, variables_));
  }
  EXPECT_EQ(error_log(), c.error_log);
}

// In the second case block 1 starts at 12 + 32 + 528 = 572: two header records, then block 0. It
// needs (4 + 5 * 24) * 8 + 16 = 1008 bytes, and the cut of 20 leaves 988.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Plot3dAbortTest,
    ::testing::Values(
        AbortCase{"NoGridFile", "", nullptr, true,
                  "  ##!! Error: Cannot work without a coordinate data file. !!## | Aborting at line 121 in "
                  "filter/filter_io_plot3d/filter_io_plot3d.\n"},
        AbortCase{"ASolutionFileThatEndsEarly", nullptr, "q000001.q", false,
                  " ##ERROR: DIR/q000001.q holds 988 bytes after position 572, fewer than the 1008 needed \n"
                  "  ##!! Error: Failed to read solution block data. !!## | Aborting at line 103 in "
                  "filter/filter_io_plot3d/filter_io_plot3d_solutionblock.\n"}),
    [](const ::testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

}  // namespace
