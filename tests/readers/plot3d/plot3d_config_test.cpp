/*
 * Checks how the text of a PLOT3D config file becomes a Plot3dConfiguration. Each test hands
 * read() a few key=value lines; the fixture stores them as the config file, parses it and returns
 * the result, whose coordinate, solution and function records are then compared field by field.
 * The cases pin down the defaults, the loose matching of sections, keys and values, and the lines
 * that are skipped. The last tests look at the run log and the error log instead.
 */
#include <gtest/gtest.h>

#include "plot3d_test.h"
#include "readers/plot3d/plot3d_config.h"
#include "readers/plot3d/plot3d_dataset.h"

using namespace morv;

namespace {

class Plot3dConfigTest : public Plot3dTest {
 protected:
  // The text has to be stored before configuration() runs, since that call parses the stored file.
  Plot3dConfiguration read(const std::string& text) {
    config(text);
    return configuration();
  }
};

TEST_F(Plot3dConfigTest, EmptyFileKeepsEveryDefault) {
  const Plot3dConfiguration c = read("");
  EXPECT_EQ(c.field_type, "irregular");
  // The three arrays run in parallel: index r picks a record together with the kind and num_vars
  // it must have.
  const Plot3dFileConfig* records[] = {&c.coordinate, &c.solution, &c.function};
  const int kinds[] = {0, 1, 2};
  const int num_vars[] = {3, 5, 0};
  for (int r = 0; r < 3; ++r) {
    const Plot3dFileConfig& record = *records[r];
    EXPECT_EQ(record.file_prefix, "");
    EXPECT_EQ(record.file_suffix, "");
    EXPECT_FALSE(record.has_iblanks);
    EXPECT_EQ(record.readmode, 0);
    EXPECT_EQ(record.precision, 3);
    EXPECT_TRUE(record.usebytecount);
    EXPECT_EQ(record.endian, 0);
    EXPECT_EQ(record.kind, kinds[r]);
    EXPECT_EQ(record.num_vars, num_vars[r]);
    EXPECT_TRUE(record.useblockcount);
    EXPECT_FALSE(record.file_given);
  }
}

TEST_F(Plot3dConfigTest, EmptyFileCannotGiveAGrid) {
  const Plot3dConfiguration c = read("");
  Plot3dDataSet set;
  // Parsing an empty file succeeds; it is the grid read that refuses, because no coordinate file
  // was named.
  EXPECT_FALSE(plot3d_read_grid(param_, c, set));
  EXPECT_NE(error_log().find(" ##!! Error: Cannot work without a coordinate data file. !!## | Aborting at line "),
            std::string::npos)
      << error_log();
  EXPECT_NE(error_log().find(" in filter/filter_io_plot3d/filter_io_plot3d.\n"), std::string::npos);
}

TEST_F(Plot3dConfigTest, ReadModeAsciiKeepsTextAndBinarySelectsBinary) {
  // "bin" counts as binary too, so the whole word is not needed. 0 is also the default, so "ascii"
  // merely leaves it alone.
  const Plot3dConfiguration c = read("coordinate_read_mode=ascii\nsolution_read_mode=Binary\nfunction_read_mode=bin\n");
  EXPECT_EQ(c.coordinate.readmode, 0);
  EXPECT_EQ(c.solution.readmode, 1);
  EXPECT_EQ(c.function.readmode, 1);
}

TEST_F(Plot3dConfigTest, OnlyAnFSelectsSinglePrecision) {
  const Plot3dConfiguration c =
      read("coordinate_mode_precision=double\nsolution_mode_precision=F\nfunction_mode_precision=float\n");
  EXPECT_EQ(c.coordinate.precision, 3);
  EXPECT_EQ(c.solution.precision, 2);
  EXPECT_EQ(c.function.precision, 2);
}

TEST_F(Plot3dConfigTest, OnlyAZeroTurnsByteCountsOff) {
  // "no" and "false" leave the default of true; the digit 0 is what clears it.
  const Plot3dConfiguration c =
      read("coordinate_mode_usebytecount=no\nsolution_mode_usebytecount=0\nfunction_mode_usebytecount=false\n");
  EXPECT_TRUE(c.coordinate.usebytecount);
  EXPECT_FALSE(c.solution.usebytecount);
  EXPECT_TRUE(c.function.usebytecount);
}

TEST_F(Plot3dConfigTest, FlagsMoveOnlyAwayFromTheirDefaults) {
  // Each repeated key first leaves its default and then asks for it back, and the second line has
  // no effect: "little" after "big" still gives endian 1. "yes" is not 1, so the function iblanks
  // stay off.
  const Plot3dConfiguration c = read(
      "coordinate_mode_endian=big\ncoordinate_mode_endian=little\ncoordinate_mode_iblanks=1\n"
      "coordinate_mode_iblanks=0\nsolution_mode_useblockcount=0\nsolution_mode_useblockcount=1\n"
      "function_mode_endian=Big\nfunction_mode_iblanks=yes\n");
  EXPECT_EQ(c.coordinate.endian, 1);
  EXPECT_TRUE(c.coordinate.has_iblanks);
  EXPECT_FALSE(c.solution.useblockcount);
  EXPECT_EQ(c.function.endian, 1);
  EXPECT_FALSE(c.function.has_iblanks);
}

TEST_F(Plot3dConfigTest, LinesOffThePatternAreSkipped) {
  // The last line is well formed, so num_vars 9 shows that parsing goes on after the skipped
  // lines.
  const Plot3dConfiguration c = read(
      "coordinate_num_vars2=7\n"          // a digit in the key
      "coordinate_file_prefix = wing\n"   // blanks around "="
      "coordinate_file_suffix=\n"         // no value
      "#coordinate_file_prefix=comment\n"
      "coordinate2_file_prefix=digit\n"   // a digit in the section
      "grid_file_prefix=elsewhere\n"      // no section word
      "solution_num_vars=9\n");
  EXPECT_EQ(c.coordinate.num_vars, 3);
  EXPECT_EQ(c.coordinate.file_prefix, "");
  EXPECT_FALSE(c.coordinate.file_given);
  EXPECT_EQ(c.solution.num_vars, 9);
}

TEST_F(Plot3dConfigTest, SectionAndKeysMatchBySubstring) {
  // The first line names two sections and two keys. The coordinate record takes it, so the
  // solution gets no file, and the later lines overwrite what it stored. "12abc" gives 12 from its
  // leading digits.
  const Plot3dConfiguration c = read(
      "mycoordinatesolution_file_prefix_file_suffix=both\n"  // coordinate is tested first
      "xfunctionx_num_vars=12abc\n"
      "coordinate_file_prefix=wing\ncoordinate_file_suffix=xyz\n");
  EXPECT_EQ(c.coordinate.file_prefix, "wing");
  EXPECT_EQ(c.coordinate.file_suffix, "xyz");
  EXPECT_TRUE(c.coordinate.file_given);
  EXPECT_FALSE(c.solution.file_given);
  EXPECT_EQ(c.function.num_vars, 12);
}

TEST_F(Plot3dConfigTest, ASuffixAloneGivesTheFile) {
  const Plot3dConfiguration c = read("function_file_suffix=f\n");
  EXPECT_TRUE(c.function.file_given);
  EXPECT_EQ(c.function.file_prefix, "");
}

TEST_F(Plot3dConfigTest, FieldTypeOfTheSolutionSectionIsTheDataSetsType) {
  const Plot3dConfiguration c = read("solution_field_type=rectilinear\n");
  EXPECT_EQ(c.field_type, "rectilinear");
}

TEST_F(Plot3dConfigTest, ValueEndsAtTheFirstWhiteSpace) {
  // The tab before "q" is skipped, while the blank after "wing" ends the value.
  const Plot3dConfiguration c = read("coordinate_file_prefix=wing body\r\nsolution_file_prefix=\tq\n");
  EXPECT_EQ(c.coordinate.file_prefix, "wing");
  EXPECT_EQ(c.solution.file_prefix, "q");
}

TEST_F(Plot3dConfigTest, ReportsEveryRecordInTheRunLog) {
  read("coordinate_file_prefix=wing\ncoordinate_file_suffix=xyz\ncoordinate_read_mode=binary\n"
       "coordinate_mode_precision=float\ncoordinate_mode_iblanks=1\nsolution_mode_usebytecount=0\n");
  // The whole log is compared, so one more line would fail the test. "read grid" is 1 for the
  // coordinate record alone, the only section given a file here.
  const std::string report =
      " Reading PLOT3D config file:DIR/plot3d.cfg\n"
      " ## PLOT3D Coordinate params:\n"
      " ##\t grid_file_prefix:wing \n ##\t grid_file_suffix:xyz \n ##\t  has_iblanks: 1 \n"
      " ##\t  readmode: 1 \n ##\t  precision: 2 \n ##\t  use bytecount: 1 \n ##\t  num vars: 3 \n"
      " ##\t  read grid: 1 \n"
      " ## PLOT3D Solution params:\n"
      " ##\t grid_file_prefix: \n ##\t grid_file_suffix: \n ##\t  has_iblanks: 0 \n"
      " ##\t  readmode: 0 \n ##\t  precision: 3 \n ##\t  use bytecount: 0 \n ##\t  num vars: 5 \n"
      " ##\t  read grid: 0 \n"
      " ## PLOT3D Function params:\n"
      " ##\t grid_file_prefix: \n ##\t grid_file_suffix: \n ##\t  has_iblanks: 0 \n"
      " ##\t  readmode: 0 \n ##\t  precision: 3 \n ##\t  use bytecount: 1 \n ##\t  num vars: 0 \n"
      " ##\t  read grid: 0 \n";
  EXPECT_EQ(run_log(), report);
}

TEST_F(Plot3dConfigTest, AMissingFileStopsTheRead) {
  param_.plot3d_config_file = "missing.cfg";
  Plot3dConfiguration c;
  EXPECT_FALSE(read_plot3d_config(param_, c));
  // 45 is the length of the expected text, so whatever follows it on the line is not compared.
  EXPECT_EQ(error_log().substr(0, 45), " can not open PLOT3D config: DIR/missing.cfg ");
  EXPECT_NE(error_log().find(" ##!! Error: Cannot open config file.. !!## | Aborting at line "), std::string::npos);
  EXPECT_NE(error_log().find(" in filter/filter_io_plot3d/filter_io_plot3d_config.\n"), std::string::npos);
}

}  // namespace
