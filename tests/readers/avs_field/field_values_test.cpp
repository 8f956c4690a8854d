/*
 * Checks how the field reader turns binary value files into one float per node and component, plus
 * a minimum and maximum per step. A test writes its files into the fixture's directory, sets the
 * step range and block size in ctx.param, has the description read, then asks for steps. Reading
 * fills m_values and the range arrays in ctx.variables, which kind() and range() pick apart for
 * comparison. Two routes are covered: read_fld_values() follows the step table by step offset,
 * while read_step_file_values() opens one file per step number. The reader keeps state between
 * calls, namely the last step and the open files, so the order of the requests is part of what is
 * tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "readers/avs_field/avs_field.h"
#include "fld_fixture.h"
#include "pass_records.h"
#include "reader_test.h"
#include "test_support.h"

using namespace morv;

namespace {

using Floats = std::vector<float>;

// 3 x 2 x 2 grid: 12 nodes.
const int kNodes = 12;
// Leaves out veclen and the variable lines; without a veclen the grid has one value per node.
// Tests append what they need.
const std::string kGrid = "ndim=3\ndim1=3\ndim2=2\ndim3=2\ndata=float\nfield=uniform\n";

// Value of node n of component v in step s.
float value_at(int s, int v, int n) {
  // Node terms reach 0.5 * 11 = 5.5, below the 10 between components, so a value from a wrong
  // step, component or node shows up: step 2, component 1, node 11 is 215.5. Multiples of 0.5 this
  // small are exact in a float, which lets the tests compare with EXPECT_EQ.
  return 100.0f * float(s) + 10.0f * float(v) + 0.5f * float(n);
}

Floats step_values(int s, int v, int nodes = kNodes) {
  Floats values;
  for (int n = 0; n < nodes; ++n) values.push_back(value_at(s, v, n));
  return values;
}

// Four of these filler bytes read as a float give about 3.4e38, so a skip that is not applied can
// not pass for a real value.
std::string header_bytes(int bytes) { return std::string(static_cast<size_t>(bytes), '\x7f'); }

class FldValues : public ReaderTest<FieldPass> {
 protected:
  // The step range in ctx.param must be set before this call, because the description is checked
  // against it. A failed ASSERT_TRUE leaves only this helper; the calling test runs on.
  void describe(const std::string& text) {
    ASSERT_TRUE(read_field_description(ctx, dir_.path(), text)) << error_log();
  }
  // Values of kind v of every node, from m_values.
  Floats kind(int v) const {
    Floats out;
    // The kinds of one node lie next to each other: with two kinds, kind 1 of node 3 is element 3
    // * 2 + 1 = 7.
    for (int64_t n = 0; n < ctx.mesh.m_nnodes; ++n) out.push_back(ctx.variables.m_values[n * ctx.variables.m_nkinds + v]);
    return out;
  }
  Floats range(int s, int v) const {
    // s counts from the first step of the range, not from step number 0. With two kinds, kind 1 of
    // offset 1 is element 3.
    const size_t at = static_cast<size_t>(v + ctx.variables.m_nkinds * s);
    return {ctx.variables.m_value_min[at], ctx.variables.m_value_max[at]};
  }
};

TEST_F(FldValues, TwoComponentsInTheirOwnFilesPerStep) {
  std::string text = "nstep=2\n" + kGrid + "veclen=2\n";
  for (int s = 0; s < 2; ++s) {
    const std::string a = "a" + std::to_string(s) + ".dat", b = "b" + std::to_string(s) + ".dat";
    write(a, header_bytes(4) + binary_of(step_values(s, 0)));
    write(b, header_bytes(8) + binary_of(step_values(s, 1)));
    text += "variable 1 file=" + a + " skip=4\nvariable 2 file=" + b + " skip=8\nEOT\n";
  }
  ctx.param.end_step = 1;
  describe(text);
  for (int s = 0; s < 2; ++s) {
    ASSERT_TRUE(ctx.reader.read_fld_values(s, ctx.mesh, ctx.variables)) << error_log();
    EXPECT_EQ(kind(0), step_values(s, 0));
    EXPECT_EQ(kind(1), step_values(s, 1));
    // Values rise with the node number, so node 0 holds the minimum and the last node the maximum.
    EXPECT_EQ(range(s, 0), Floats({value_at(s, 0, 0), value_at(s, 0, kNodes - 1)}));
    EXPECT_EQ(range(s, 1), Floats({value_at(s, 1, 0), value_at(s, 1, kNodes - 1)}));
    // The lines give no close option, which leaves it at 1, so no file stays open after a step.
    EXPECT_EQ(ctx.reader.kept_value_file(0), nullptr);
    EXPECT_EQ(ctx.reader.kept_value_file(1), nullptr);
  }
  EXPECT_EQ(ctx.reader.last_value_step(), 1);
}

// Steps back to back in one file, each after a 4-byte record: step s starts
// at byte s * (4 + 4 * nodes) + 4.
std::string back_to_back(int steps) {
  std::string bytes;
  for (int s = 0; s < steps; ++s) bytes += header_bytes(4) + binary_of(step_values(s, 0));
  return bytes;
}

// The block gives all three steps the same line. With close=0 the file stays open, so skip=4
// counts from where the previous step ended: step 1 skips from byte 52 to 56.
const std::string kRepeatBlock =
    "nstep=3\n" + kGrid +
    "DO\nvariable 1 file=all.dat filetype=binary skip=4 close=0\nEOT\nENDDO\n";

TEST_F(FldValues, ARepeatBlockReadsOnInTheOpenFile) {
  write("all.dat", back_to_back(3));
  ctx.param.end_step = 2;
  // 5 divides neither the 12 nodes nor their 48 bytes, so reading in blocks has to cope with a
  // shorter last block.
  ctx.param.blocksize = 5;
  describe(kRepeatBlock);
  for (int s = 0; s < 3; ++s) {
    ASSERT_TRUE(ctx.reader.read_fld_values(s, ctx.mesh, ctx.variables)) << error_log();
    EXPECT_EQ(kind(0), step_values(s, 0));
    ASSERT_NE(ctx.reader.kept_value_file(0), nullptr);
    // Each step takes 4 + 48 bytes, which puts the position at 52, 104 and 156.
    EXPECT_EQ(ctx.reader.kept_value_file(0)->tell(), (s + 1) * (4 + 4 * kNodes));
  }
}

TEST_F(FldValues, AStepTwoAheadPassesOverTheOneBetween) {
  write("all.dat", back_to_back(3));
  ctx.param.end_step = 2;
  describe(kRepeatBlock);
  ASSERT_TRUE(ctx.reader.read_fld_values(0, ctx.mesh, ctx.variables));
  // The data of step 2 starts at byte 108, which is reached from 52 only by moving past the 52
  // bytes of step 1 and one more 4-byte record.
  ASSERT_TRUE(ctx.reader.read_fld_values(2, ctx.mesh, ctx.variables)) << error_log();
  EXPECT_EQ(kind(0), step_values(2, 0));
  EXPECT_EQ(range(2, 0), Floats({value_at(2, 0, 0), value_at(2, 0, kNodes - 1)}));
  // A step that is passed over gets no range; its entries keep their initial zeros.
  EXPECT_EQ(range(1, 0), Floats({0, 0}));
}

TEST_F(FldValues, AStepPassedOverWithCloseOneOpensItsOwnFile) {
  write("s0.dat", binary_of(step_values(0, 0)));
  write("s1.dat", binary_of(step_values(1, 0)));
  write("s2.dat", binary_of(step_values(2, 0)));
  ctx.param.end_step = 2;
  const std::string description = "nstep=3\n" + kGrid +
                                  "variable 1 file=s0.dat\nEOT\nvariable 1 file=s1.dat\nEOT\n"
                                  "variable 1 file=s2.dat\nEOT\n";
  describe(description);
  ASSERT_TRUE(ctx.reader.read_fld_values(0, ctx.mesh, ctx.variables)) << error_log();
  ASSERT_TRUE(ctx.reader.read_fld_values(2, ctx.mesh, ctx.variables)) << error_log();
  EXPECT_EQ(kind(0), step_values(2, 0));

  // Without step 0's file, passing over step 0 still opens it.
  std::remove((dir_ / "s0.dat").c_str());
  // Reading the description again makes the reader start over. Otherwise step 1, which comes
  // before the last step read, 2, would succeed without touching a file.
  describe(description);
  EXPECT_FALSE(ctx.reader.read_fld_values(1, ctx.mesh, ctx.variables));
  EXPECT_EQ(error_log_with_dir(), " can not open DIR/s0.dat.\n");
}

TEST_F(FldValues, AStepNotAfterTheLastOneReadsNothing) {
  write("all.dat", back_to_back(3));
  ctx.param.end_step = 2;
  describe(kRepeatBlock);
  ASSERT_TRUE(ctx.reader.read_fld_values(0, ctx.mesh, ctx.variables));
  ASSERT_TRUE(ctx.reader.read_fld_values(1, ctx.mesh, ctx.variables));
  // These are copies, so they keep the state after step 1. Asking for step 1 again or for step 0
  // returns true, yet must leave values, ranges and file position as they are.
  const Floats values = ctx.variables.m_values, low = ctx.variables.m_value_min, high = ctx.variables.m_value_max;
  const int64_t position = ctx.reader.kept_value_file(0)->tell();
  ASSERT_TRUE(ctx.reader.read_fld_values(1, ctx.mesh, ctx.variables));
  ASSERT_TRUE(ctx.reader.read_fld_values(0, ctx.mesh, ctx.variables));
  EXPECT_EQ(ctx.variables.m_values, values);
  EXPECT_EQ(ctx.variables.m_value_min, low);
  EXPECT_EQ(ctx.variables.m_value_max, high);
  EXPECT_EQ(ctx.reader.kept_value_file(0)->tell(), position);
}

TEST_F(FldValues, AFileOneValueShortFails) {
  Floats values = step_values(0, 0);
  values.pop_back();
  write("v.dat", binary_of(values));
  describe(kGrid + "variable 1 file=v.dat\n");
  EXPECT_FALSE(ctx.reader.read_fld_values(0, ctx.mesh, ctx.variables));
  // The counts are values, not bytes: 11 floats were found for 12 nodes.
  EXPECT_EQ(error_log_with_dir(), " read error 11 != 12 .\n");
}

// A uniform grid's node count rests on the description alone: the first
// step's value files must back it before the grid is allocated.
TEST_F(FldValues, ValueFilesSmallerThanTheGridFailBeforeItIsMade) {
  write("v.dat", binary_of(step_values(0, 0)));
  // 10^9 nodes stay under the limit of 2147483647, so read_mesh() accepts the description. The
  // values would take 4 * 10^9 bytes while v.dat has 48, which check_inputs() must notice.
  write("grid.fld", "ndim=3\ndim1=1000\ndim2=1000\ndim3=1000\ndata=float\nfield=uniform\nvariable 1 file=v.dat\n");
  ctx.param.in_dir = dir_.path();
  ctx.param.field_file = "grid.fld";
  ASSERT_TRUE(ctx.reader.read_mesh(ctx.mesh, ctx.variables)) << error_log();
  EXPECT_FALSE(ctx.reader.check_inputs(ctx.mesh));
  EXPECT_EQ(error_log_with_dir(), " can not read DIR/v.dat: the file ends before the values of variable 1.\n");
}

TEST_F(FldValues, TheRangeStartsAtNodeZeroAndOnlyStrictlyLargerOrSmallerValuesReplaceIt) {
  Floats values(kNodes, 4.0f);
  // Comparisons with NaN are false, so node 3 moves neither end. The range starts as 4 to 4 from
  // node 0, then node 5 lowers it to -2 and node 7 raises it to 9.
  values[3] = NAN;
  values[5] = -2.0f;
  values[7] = 9.0f;
  write("v.dat", binary_of(values));
  describe(kGrid + "variable 1 file=v.dat\n");
  ASSERT_TRUE(ctx.reader.read_fld_values(0, ctx.mesh, ctx.variables));
  EXPECT_EQ(range(0, 0), Floats({-2, 9}));

  write("v.dat", binary_of(Floats(kNodes, 1.5f)));
  describe(kGrid + "variable 1 file=v.dat\n");
  ASSERT_TRUE(ctx.reader.read_fld_values(0, ctx.mesh, ctx.variables));
  // No later value is strictly smaller or larger here, so both ends still come from node 0.
  EXPECT_EQ(range(0, 0), Floats({1.5f, 1.5f}));
}

// The same two components in every data type and block size.
struct TypeCase {
  const char* data;
  // Bytes per value, from which the skip to the second component follows: 12 * 8 = 96 for double.
  int size;
  int64_t blocksize;
};

// GoogleTest finds this by argument-dependent lookup and prints a case with it instead of its raw
// bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.data << "_" << c.blocksize; }

// FldValues already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class FldValueTypes : public FldValues, public ::testing::WithParamInterface<TypeCase> {};

// Values must be whole numbers within the range of T for the integer types, or the expected floats
// would not come back.
template <class T>
std::string as_type(const Floats& values) {
  return binary_of(std::vector<T>(values.begin(), values.end()));
}

TEST_P(FldValueTypes, ConvertToFloat32) {
  const TypeCase& c = GetParam();
  // The first component runs from -5 to 6 and checks the sign, the second from 0 to 33. Both fit
  // int8_t, the narrowest type, so each conversion is exact.
  Floats first, second;
  for (int n = 0; n < kNodes; ++n) {
    first.push_back(float(n) - 5.0f);
    second.push_back(float(3 * n));
  }
  const std::string data = c.data;
  // A "byte" is signed here. Words not listed fall through to float, so a new type needs its own
  // line.
  auto encode = [&](const Floats& v) {
    if (data == "byte") return as_type<int8_t>(v);
    if (data == "short") return as_type<int16_t>(v);
    if (data == "integer") return as_type<int32_t>(v);
    if (data == "double") return as_type<double>(v);
    return as_type<float>(v);
  };
  write("v.dat", encode(first) + encode(second));
  ctx.param.blocksize = c.blocksize;
  describe("ndim=3\ndim1=3\ndim2=2\ndim3=2\nveclen=2\ndata=" + data + "\nvariable 1 file=v.dat\n" +
           "variable 2 file=v.dat skip=" + std::to_string(kNodes * c.size) + "\n");
  ASSERT_TRUE(ctx.reader.read_fld_values(0, ctx.mesh, ctx.variables)) << error_log();
  EXPECT_EQ(kind(0), first);
  EXPECT_EQ(kind(1), second);
  EXPECT_EQ(range(0, 1), Floats({0, 33}));
}

// 1024000 holds the whole grid in one block, while 1, 5 and 7 split it. Zero and negative sizes
// must still deliver every value.
const TypeCase kTypes[] = {
    {"byte", 1, 1024000},   {"short", 2, 1024000}, {"integer", 4, 1024000}, {"float", 4, 1024000},
    {"double", 8, 1024000}, {"float", 4, 1},       {"float", 4, 5},         {"float", 4, 0},
    {"double", 8, -3},      {"short", 2, 7},
};
INSTANTIATE_TEST_SUITE_P(Values, FldValueTypes, ::testing::ValuesIn(kTypes));

TEST_F(FldValues, AnUnknownDataWordReadsNothing) {
  write("v.dat", binary_of(step_values(0, 0)));
  // The description accepts any short data word; an unknown one only shows when the values are
  // read, as a count of 0.
  describe("ndim=3\ndim1=3\ndim2=2\ndim3=2\ndata=real\nvariable 1 file=v.dat\n");
  EXPECT_FALSE(ctx.reader.read_fld_values(0, ctx.mesh, ctx.variables));
  EXPECT_EQ(error_log_with_dir(), " read error 0 != 12 .\n");
}

TEST_F(FldValues, StepsOutsideTheTableFail) {
  write("v.dat", binary_of(step_values(0, 0)));
  ctx.param.end_step = 1;
  describe("nstep=2\n" + kGrid + "variable 1 file=v.dat\nEOT\nvariable 1 file=v.dat\nEOT\n");
  EXPECT_FALSE(ctx.reader.read_fld_values(2, ctx.mesh, ctx.variables));
  EXPECT_FALSE(ctx.reader.read_fld_values(-1, ctx.mesh, ctx.variables));
  EXPECT_EQ(error_log_with_dir(),
            " step offset 2 has no entry in the step table of 2 steps.\n"
            " step offset -1 has no entry in the step table of 2 steps.\n");
}

// Before the table is logged: a veclen that no line backs would log it huge.
TEST_F(FldValues, AStepOfTheRangeWithoutAFileFailsWithTheDescription) {
  ctx.param.end_step = 1;
  EXPECT_FALSE(read_field_description(ctx, dir_.path(), "nstep=2\n" + kGrid + "variable 1 file=v.dat\nEOT\n"));
  // A table of one step with 1000000 components stays below the limit of 1048576 entries, so the
  // missing file of variable 2 is what stops it.
  EXPECT_FALSE(read_field_description(ctx, dir_.path(), kGrid + "veclen=1000000\nvariable 1 file=v.dat\n"));
  EXPECT_EQ(error_log(),
            " the description gives no file for variable 1 of step 1.\n read_filter_fld error.\n"
            " the description gives no file for variable 2 of step 0.\n read_filter_fld error.\n");
  EXPECT_EQ(run_log().find("stepf[  0].value[ 2]"), std::string::npos);
}

TEST_F(FldValues, ASkipBeyondTheFileFails) {
  write("v.dat", binary_of(step_values(0, 0)));
  // The file has 48 bytes. describe() still succeeds, since the skip is first held against the
  // file when the step is read.
  describe(kGrid + "variable 1 file=v.dat skip=100\n");
  EXPECT_FALSE(ctx.reader.read_fld_values(0, ctx.mesh, ctx.variables));
  EXPECT_EQ(error_log_with_dir(), " can not read DIR/v.dat: the file ends before variable 1 of step 0.\n");
}

// EnSight Gold per-step variable files: var_<step>.ens.
class FldStepFiles : public FldValues {
 protected:
  // The prefix has to be set before describe(): kGrid names no value files, and only per-step
  // files make that acceptable.
  void SetUp() override {
    ctx.param.in_prefix = "var_";
    ctx.param.in_suffix = ".ens";
    ctx.param.start_step = 2;
    ctx.param.end_step = 4;
    describe(kGrid);
  }
};

TEST_F(FldStepFiles, ReadOneValuePerNode) {
  for (int step = 2; step <= 4; ++step) {
    // File names carry the step number padded to five digits: step 2 is var_00002.ens.
    write("var_0000" + std::to_string(step) + ".ens", ensight_variable(step_values(step, 0)));
  }
  ctx.param.blocksize = 5;
  for (int step = 2; step <= 4; ++step) {
    ASSERT_TRUE(ctx.reader.read_step_file_values(step, ctx.mesh, ctx.variables)) << error_log();
    EXPECT_EQ(ctx.variables.m_values, step_values(step, 0));
    // The reader is given the step number, but ranges are stored by offset from start_step, so
    // step 4 is found at offset 2.
    EXPECT_EQ(range(step - 2, 0), Floats({value_at(step, 0, 0), value_at(step, 0, kNodes - 1)}));
  }
}

TEST_F(FldStepFiles, ShortFilesFail) {
  Floats values = step_values(3, 0);
  values.pop_back();
  write("var_00003.ens", ensight_variable(values));
  EXPECT_FALSE(ctx.reader.read_step_file_values(3, ctx.mesh, ctx.variables));
  // These 11 bytes end before any value, hence the count of 0. The file of step 2 is never
  // written, which gives the third message.
  write("var_00004.ens", "header only");
  EXPECT_FALSE(ctx.reader.read_step_file_values(4, ctx.mesh, ctx.variables));
  EXPECT_FALSE(ctx.reader.read_step_file_values(2, ctx.mesh, ctx.variables));
  EXPECT_EQ(error_log_with_dir(),
            " read error 11 != 12 .\n read error 0 != 12 .\n can not open DIR/var_00002.ens.\n");
}

TEST_F(FldStepFiles, TheFirstStepFileMustHoldEveryNodeBeforeTheGridIsMade) {
  Floats values = step_values(2, 0);
  values.pop_back();
  write("var_00002.ens", ensight_variable(values));
  EXPECT_FALSE(ctx.reader.check_inputs(ctx.mesh));
  EXPECT_EQ(error_log_with_dir(), " can not read DIR/var_00002.ens: the file ends before the values.\n");
}

TEST_F(FldStepFiles, StepsOutsideTheRangeFail) {
  // The file exists and is complete, so only the step range can be the reason for the failure.
  write("var_00005.ens", ensight_variable(step_values(5, 0)));
  EXPECT_FALSE(ctx.reader.read_step_file_values(5, ctx.mesh, ctx.variables));
  EXPECT_EQ(error_log_with_dir(), " step 5 is outside the steps 2 to 4.\n");
}

using FldStepFileValues = FldValues;

// Uses FldValues under another name, because FldStepFiles would describe a grid in SetUp(). No
// variable file is written: the veclen is refused while the description is read.
TEST_F(FldStepFileValues, NeedOneValueComponent) {
  ctx.param.in_prefix = "var_";
  EXPECT_FALSE(read_field_description(ctx, dir_.path(), "ndim=3\ndim1=1\ndim2=1\ndim3=1\nveclen=2\n"));
  EXPECT_EQ(error_log(),
            " a per-step variable file holds one value per node, but veclen is 2.\n read_filter_fld error.\n");
}

}  // namespace
