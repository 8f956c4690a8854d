#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "readers/avs_field/avs_field.h"
#include "fld_fixture.h"
#include "pass_records.h"
#include "reader_test.h"
#include "test_support.h"

using namespace morv;

namespace {

// A 2 x 2 x 2 rectilinear float grid with one value component.
const std::string kHead =
    "ndim=3\ndim1=2\ndim2=2\ndim3=2\nnspace=3\nveclen=1\ndata=float\nfield=rectilinear\n";

struct Outcome {
  bool read = false;
  std::string run_log;
  std::string error_log;
};

// Reads `text` as the description dir/grid.fld into ctx.
Outcome read_description(FieldPass& ctx, const std::string& text) {
  TempDir dir;
  LogsIn logs(dir.path());
  write_file(dir / "grid.fld", text);
  ctx.param.in_dir = dir.path();
  ctx.param.field_file = "grid.fld";
  Outcome out;
  out.read = ctx.reader.read_filter_fld(ctx.mesh, ctx.variables);
  out.run_log = logs.run_log();
  out.error_log = logs.error_log();
  return out;
}

std::vector<std::string> value_files(const FieldDescription& p) {
  std::vector<std::string> names;
  for (const fld_step& step : p.stepf) names.push_back(step.value.at(0).fname);
  return names;
}

using Names = std::vector<std::string>;

struct DescriptionCase {
  const char* name;
  std::string text;
  bool read;
  std::function<void(const FieldPass&, const Outcome&)> check;
};

void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

class FldDescription : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(FldDescription, ReadsAsTheFormatSays) {
  const DescriptionCase& c = GetParam();
  FieldPass ctx;
  Outcome out = read_description(ctx, c.text);
  EXPECT_EQ(out.read, c.read) << out.error_log;
  c.check(ctx, out);
}

const DescriptionCase kSteps[] = {
    {"NoNstepAndNoEotIsOneStep", kHead + "variable 1 file=v.dat filetype=binary\n", true,
     [](const FieldPass& ctx, const Outcome&) {
       EXPECT_EQ(ctx.fld().nstep, 1);
       EXPECT_EQ(value_files(ctx.fld()), Names({"v.dat"}));
     }},
    {"ThreeEotLinesAreThreeSteps",
     kHead + "variable 1 file=a\nEOT\nvariable 1 file=b\nEOT\nvariable 1 file=c\nEOT\n", true,
     [](const FieldPass& ctx, const Outcome&) {
       EXPECT_EQ(ctx.fld().nstep, 3);
       EXPECT_EQ(value_files(ctx.fld()), Names({"a", "b", "c"}));
     }},
    {"NstepAfterTheEotLinesDecides",
     kHead + "variable 1 file=a\nEOT\nvariable 1 file=b\nEOT\nvariable 1 file=c\nEOT\nnstep=5\n", true,
     [](const FieldPass& ctx, const Outcome&) {
       EXPECT_EQ(ctx.fld().nstep, 5);
       EXPECT_EQ(value_files(ctx.fld()), Names({"a", "b", "c", "", ""}));
     }},
    {"ReadingStopsAtTheNstepthEot",
     "nstep=2\n" + kHead +
         "variable 1 file=a\nEOT\nvariable 1 file=b\nEOT\nvariable 1 file=c filetype=ascii\nEOT\n",
     true,
     [](const FieldPass& ctx, const Outcome&) {
       EXPECT_EQ(ctx.fld().nstep, 2);
       EXPECT_EQ(value_files(ctx.fld()), Names({"a", "b"}));
       EXPECT_EQ(ctx.fld().valuefile, "b");
     }},
    {"DoBeforeTheFirstEotRepeatsStepZero",
     "nstep=3\n" + kHead + "DO\nvariable 1 file=all skip=4 close=0\nEOT\nENDDO\n", true,
     [](const FieldPass& ctx, const Outcome& out) {
       EXPECT_EQ(value_files(ctx.fld()), Names({"all", "all", "all"}));
       for (const fld_step& step : ctx.fld().stepf) {
         EXPECT_EQ(step.value[0].skip, 4);
         EXPECT_EQ(step.value[0].close, 0);
       }
       EXPECT_NE(out.run_log.find(" do_step            : 0\n"), std::string::npos);
     }},
    {"DoAfterTheThirdEotRepeatsStepThree",
     "nstep=6\n" + kHead +
         "variable 1 file=a\nEOT\nvariable 1 file=b\nEOT\nvariable 1 file=c\nEOT\n"
         "DO\nvariable 1 file=d\nEOT\nENDDO\n",
     true,
     [](const FieldPass& ctx, const Outcome&) {
       EXPECT_EQ(value_files(ctx.fld()), Names({"a", "b", "c", "d", "d", "d"}));
     }},
    {"DoInsideARemarkStartsARepeatBlock",
     "nstep=2\n" + kHead + "Do not edit: DOne by hand\nvariable 1 file=x\nEOT\n", true,
     [](const FieldPass& ctx, const Outcome&) {
       EXPECT_EQ(value_files(ctx.fld()), Names({"x", "x"}));
     }},
    {"ALineWithEqualsIsNeverAMarker", kHead + "remark=DO EOT ENDDO\nvariable 1 file=x\n", true,
     [](const FieldPass& ctx, const Outcome& out) {
       EXPECT_EQ(ctx.fld().nstep, 1);
       EXPECT_NE(out.run_log.find(" do_step            : -1\n"), std::string::npos);
     }},
    {"CommentLinesAreSkipped", "# nstep=4\n\n" + kHead + "#EOT\nvariable 1 file=x\n", true,
     [](const FieldPass& ctx, const Outcome&) { EXPECT_EQ(ctx.fld().nstep, 1); }},
};
INSTANTIATE_TEST_SUITE_P(Steps, FldDescription, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

const DescriptionCase kSettings[] = {
    {"KeysMatchBySubstringInOrder",
     "ndim1=3\ndim1=4\ndim2=3\ndim3=2\nmydata=double\nvariable 1 file=x\n", true,
     [](const FieldPass& ctx, const Outcome&) {
       EXPECT_EQ(ctx.fld().ndim, 3);
       EXPECT_EQ(ctx.fld().dim1, 4);
       EXPECT_EQ(ctx.fld().data, "double");
     }},
    {"FileAsTheLastWordHasNoLineFeed", kHead + "coord 1 file=x.dat\nvariable 1 file=v\n", true,
     [](const FieldPass& ctx, const Outcome&) {
       EXPECT_EQ(ctx.fld().stepf[0].coord[0].fname, "x.dat");
       EXPECT_EQ(ctx.fld().coordfile[0], "x.dat");
     }},
    {"ATabJoinsTwoOptionsIntoOneWord", kHead + "variable 1 file=v.dat\tskip=4\n", true,
     [](const FieldPass& ctx, const Outcome&) {
       EXPECT_EQ(ctx.fld().stepf[0].value[0].fname, "v.dat\tskip=4");
       EXPECT_EQ(ctx.fld().stepf[0].value[0].skip, 0);
     }},
    {"EveryOptionIsStoredWithItsSummary",
     kHead + "coord 2 file=xyz.dat filetype=binary skip=4 offset=7 stride=3 close=0\n"
             "variable 1 file=v.dat filetype=binary skip=12 stride=5\n",
     true,
     [](const FieldPass& ctx, const Outcome&) {
       const FieldDescription& p = ctx.fld();
       const fld_file& y = p.stepf[0].coord[1];
       EXPECT_EQ(y.fname, "xyz.dat");
       EXPECT_EQ(y.ftype, "binary");
       EXPECT_EQ(y.skip, 4);
       EXPECT_EQ(y.offset, 7);
       EXPECT_EQ(y.stride, 3);
       EXPECT_EQ(y.close, 0);
       EXPECT_EQ(p.coordfile[1], "xyz.dat");
       EXPECT_EQ(p.coordtype[1], "binary");
       EXPECT_EQ(p.coordskip[1], 4);
       EXPECT_EQ(p.coordstride[1], 3);
       EXPECT_EQ(p.coordfile[0], "");
       EXPECT_EQ(p.valuefile, "v.dat");
       EXPECT_EQ(p.valueskip, 12);
       EXPECT_EQ(p.stepf[0].value[0].stride, 5);
     }},
    {"OptionsALineDoesNotGiveKeepTheirValues",
     kHead + "variable 1 file=a skip=8\nvariable 1 close=0\n", true,
     [](const FieldPass& ctx, const Outcome&) {
       const fld_file& v = ctx.fld().stepf[0].value[0];
       EXPECT_EQ(v.fname, "a");
       EXPECT_EQ(v.skip, 8);
       EXPECT_EQ(v.close, 0);
     }},
    {"ExtentWordsAreTakenByPosition", kHead + "min_ext=1 2 3\nmax_ext= 4 5 6\nvariable 1 file=x\n",
     true,
     [](const FieldPass& ctx, const Outcome&) {
       const FieldDescription& p = ctx.fld();
       EXPECT_EQ(std::vector<float>(p.min_ext, p.min_ext + 3), std::vector<float>({1, 2, 3}));
       EXPECT_EQ(std::vector<float>(p.max_ext, p.max_ext + 3), std::vector<float>({4, 5, 6}));
     }},
    {"ABlankBeforeTheEqualsShiftsMinExt",
     kHead + "min_ext = 1 2 3\nmax_ext=4 5 6\nvariable 1 file=x\n", true,
     [](const FieldPass& ctx, const Outcome&) {
       const FieldDescription& p = ctx.fld();
       // Blank-separated words: "min_ext" "=" "1" ... and "max_ext=4" "5" "6".
       EXPECT_EQ(std::vector<float>(p.min_ext, p.min_ext + 3), std::vector<float>({1, 0, 1}));
       EXPECT_EQ(std::vector<float>(p.max_ext, p.max_ext + 3), std::vector<float>({4, 6, 0}));
     }},
    {"MissingExtentWordsKeepTheirElements", kHead + "min_ext=7\nvariable 1 file=x\n", true,
     [](const FieldPass& ctx, const Outcome&) {
       const FieldDescription& p = ctx.fld();
       EXPECT_EQ(std::vector<float>(p.min_ext, p.min_ext + 3), std::vector<float>({7, 0, 0}));
     }},
    {"RepeatingASizingSettingIsFine",
     "ndim=3\ndim1=2\ndim2=2\ndim3=2\nveclen=1\nnspace=1\nvariable 1 file=a\nEOT\nveclen=1\n", true,
     [](const FieldPass& ctx, const Outcome&) { EXPECT_EQ(ctx.fld().stepf.size(), 1u); }},
};
INSTANTIATE_TEST_SUITE_P(Settings, FldDescription, ::testing::ValuesIn(kSettings),
                         [](const auto& info) { return std::string(info.param.name); });

const DescriptionCase kCellModels[] = {
    {"ThreeDimensionsAreHexahedra", "ndim=3\ndim1=4\ndim2=3\ndim3=2\nveclen=2\nvariable 1 file=x\nvariable 2 file=y\n",
     true,
     [](const FieldPass& ctx, const Outcome&) {
       EXPECT_EQ(ctx.mesh.m_element_type, kHexahedron);
       EXPECT_EQ(ctx.mesh.m_elemcoms, 8);
       EXPECT_EQ(ctx.mesh.m_nnodes, 24);
       EXPECT_EQ(ctx.mesh.m_nelements, 6);
       EXPECT_EQ(ctx.mesh.m_connectsize, 48);
       EXPECT_EQ(ctx.variables.m_ncomponents, 2);
       EXPECT_EQ(ctx.variables.m_nkinds, 2);
     }},
    {"TwoDimensionsAreQuadrilateralsAndIgnoreDim3",
     "ndim=2\ndim1=4\ndim2=3\ndim3=7\nvariable 1 file=x\n", true,
     [](const FieldPass& ctx, const Outcome&) {
       EXPECT_EQ(ctx.mesh.m_element_type, kQuadrilateral);
       EXPECT_EQ(ctx.mesh.m_elemcoms, 4);
       EXPECT_EQ(ctx.mesh.m_nnodes, 12);
       EXPECT_EQ(ctx.mesh.m_nelements, 6);
       EXPECT_EQ(ctx.mesh.m_connectsize, 24);
     }},
    {"OnePointAlongAnAxisGivesNoCells", "ndim=3\ndim1=5\ndim2=1\ndim3=3\nvariable 1 file=x\n", true,
     [](const FieldPass& ctx, const Outcome&) {
       EXPECT_EQ(ctx.mesh.m_nnodes, 15);
       EXPECT_EQ(ctx.mesh.m_nelements, 0);
     }},
};
INSTANTIATE_TEST_SUITE_P(CellModels, FldDescription, ::testing::ValuesIn(kCellModels),
                         [](const auto& info) { return std::string(info.param.name); });

// Rejected descriptions: each gives false and names the fault.
struct RejectCase {
  const char* name;
  std::string text;
  std::string error;  // expected in the error log
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class FldRejected : public ::testing::TestWithParam<RejectCase> {};

TEST_P(FldRejected, FailsWithItsMessage) {
  const RejectCase& c = GetParam();
  FieldPass ctx;
  Outcome out = read_description(ctx, c.text);
  EXPECT_FALSE(out.read);
  EXPECT_NE(out.error_log.find(c.error), std::string::npos) << out.error_log;
}

const RejectCase kRejected[] = {
    {"AsciiOnAnIgnoredKey", kHead + "remark=1 filetype=ascii\n",
     " Not support file_type=ascii .\n"},
    {"Unformatted", kHead + "variable 1 file=v filetype=unformatted\n",
     " Not support file_type=unformatted .\n"},
    {"OneDimension", "ndim=1\nvariable 1 file=x\n", " Not support dimension : 1\n"},
    {"FourDimensions", "ndim=4\nvariable 1 file=x\n", " Not support dimension : 4\n"},
    {"CoordZero", kHead + "coord 0 file=x\n", "coord 0 is not a component 1 to 3 in line 9 of "},
    {"CoordBeyondNspace", kHead + "coord 4 file=x\n", "coord 4 is not a component 1 to 3"},
    {"VariableBeyondVeclen", kHead + "variable 2 file=x\n", "variable 2 is not a component 1 to 1"},
    {"NspaceAfterTheTableWasMade", "ndim=3\nveclen=1\nnspace=3\nvariable 1 file=a\nEOT\n",
     "nspace = 3 comes after the step table was made for nspace = 1 in line 3 of "},
    {"VeclenAfterTheFirstVariable", kHead + "variable 1 file=a\nveclen=2\n",
     "veclen = 2 comes after the step table was made for veclen = 1"},
    {"NstepChangedAfterTheTableWasMade", "nstep=2\n" + kHead + "variable 1 file=a\nnstep=3\nEOT\n",
     "nstep = 3 comes after the step table was made for nstep = 2"},
    {"NstepBelowTheCurrentStep",
     "nstep=5\nEOT\nEOT\nEOT\nnstep=2\nndim=3\nveclen=1\nvariable 1 file=a\n",
     "step 3 is beyond the 2 steps of the step table in line 8 of "},
    {"NstepZero", "nstep=0\n" + kHead + "variable 1 file=a\n",
     "the step table needs nstep >= 1, nspace 1 to 3 and veclen >= 1, not nstep = 0, nspace = 3, "
     "veclen = 1"},
    {"NspaceFour", "ndim=3\nnspace=4\nvariable 1 file=a\n",
     "not nstep = 1, nspace = 4, veclen = 1"},
    {"TableTooLarge", "nstep=300000\n" + kHead + "variable 1 file=a\n",
     "makes a step table of more than 1048576 entries"},
    {"NegativeSkip", kHead + "variable 1 file=a skip=-4\n", "skip=-4 is negative in line 9 of "},
    {"StrideZero", kHead + "coord 1 file=a stride=0\n", "stride=0 is below 1"},
    {"LongDataWord", "ndim=3\ndata=floatfloatfloat1\nvariable 1 file=a\n",
     "data word \"floatfloatfloat1\" is longer than 15 characters"},
    {"LongFieldWord", "ndim=3\nfield=rectilinear_grid\nvariable 1 file=a\n",
     "field word \"rectilinear_grid\" is longer than 15 characters"},
    {"LongFiletypeWord", kHead + "variable 1 file=a filetype=binary_big_endian\n",
     "filetype word \"binary_big_endian\" is longer than 15 characters"},
    {"NoPointsAlongAnAxis", "ndim=3\ndim1=2\ndim2=0\ndim3=2\nvariable 1 file=a\n",
     " dim2 = 0: a grid needs at least one point along each axis.\n"},
    {"MoreNodesThanInt32", "ndim=3\ndim1=2000\ndim2=2000\ndim3=1000\nvariable 1 file=a\n",
     " a grid of 2000 x 2000 x 1000 points has more than 2147483647 nodes.\n"},
    {"NoValueTableForTheSteps", "ndim=3\ndim1=2\ndim2=2\ndim3=2\n",
     "steps 0 to 0 need 1 steps of values, but the step table of "},
    {"CutAfterNdim", "ndim=3\n", "the description gives no dim1, which a grid of ndim 3 needs.\n"},
    {"TwoDimensionsNeedDim2", "ndim=2\ndim1=4\n", "the description gives no dim2, which a grid of ndim 2 needs.\n"},
    {"RepeatBlockCutAfterItsFile", "nstep=3\nndim=2\ndim1=2\ndim2=2\nDO\nvariable 1 file=v.dat\n",
     "the repeat block that begins in line 5 ends before its EOT line.\n"},
};
INSTANTIATE_TEST_SUITE_P(BadInput, FldRejected, ::testing::ValuesIn(kRejected),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FldDescriptionSteps, ARangeBeyondTheTableFailsWithoutInPrefix) {
  const std::string text = kHead + "variable 1 file=a\nEOT\nvariable 1 file=b\nEOT\n";
  FieldPass ctx;
  ctx.param.start_step = 10;
  ctx.param.end_step = 12;
  Outcome out = read_description(ctx, text);
  EXPECT_FALSE(out.read);
  EXPECT_NE(out.error_log.find(
                " steps 10 to 12 need 3 steps of values, but the step table of grid.fld has 2.\n"),
            std::string::npos)
      << out.error_log;

  // With per-step variable files the table gives no values.
  FieldPass per_step;
  per_step.param.start_step = 10;
  per_step.param.end_step = 12;
  per_step.param.in_prefix = "var_";
  EXPECT_TRUE(read_description(per_step, text).read);
}

TEST(FldDescriptionLog, ReportsTheSettingsAndTheTable) {
  const std::string text =
      "ndim=2\ndim1=3\ndim2=2\nnspace=2\nveclen=1\ndata=float\nfield=irregular\n"
      "min_ext=0 0 0\nmax_ext= 2.5 1 0\n"
      "coord 1 file=xy.dat filetype=binary skip=0 stride=2\n"
      "coord 2 file=xy.dat filetype=binary skip=4 stride=2\n"
      "variable 1 file=v.dat filetype=binary skip=8 offset=1 close=0\nEOT\n";
  FieldPass ctx;
  Outcome out = read_description(ctx, text);
  ASSERT_TRUE(out.read) << out.error_log;
  const std::string expected =
      " param->nstep    : 1\n param->ndim     : 2\n param->dim1     : 3\n"
      " param->dim2     : 2\n param->dim3     : 1\n param->nspace   : 2\n"
      " param->veclen   : 1\n param->data     : float\n param->field    : irregular\n"
      " param->coordfile   : xy.dat\n param->coordtype   : binary\n"
      " param->coordskip   : 0\n param->coordstride : 2\n"
      " param->coordfile   : xy.dat\n param->coordtype   : binary\n"
      " param->coordskip   : 4\n param->coordstride : 2\n"
      " param->coordfile   : \n param->coordtype   : \n"
      " param->coordskip   : 0\n param->coordstride : 1\n"
      " param->valuefile   : v.dat\n param->valuetype   : binary\n"
      " param->valueskip   : 8\n do_step            : -1\n"
      " param->min_ext[0]  : 0.000000\n param->min_ext[1]  : 0.000000\n"
      " param->min_ext[2]  : 0.000000\n param->max_ext[0]  : 2.500000\n"
      " param->max_ext[1]  : 1.000000\n param->max_ext[2]  : 0.000000\n"
      " param->stepf[  0].coord[ 0].fname : xy.dat\n"
      " param->stepf[  0].coord[ 0].ftype : binary\n"
      " param->stepf[  0].coord[ 0].skip  : 0\n"
      " param->stepf[  0].coord[ 0].offset: 0\n"
      " param->stepf[  0].coord[ 0].stride: 2\n"
      " param->stepf[  0].coord[ 0].close : 1\n"
      " param->stepf[  0].coord[ 1].fname : xy.dat\n"
      " param->stepf[  0].coord[ 1].ftype : binary\n"
      " param->stepf[  0].coord[ 1].skip  : 4\n"
      " param->stepf[  0].coord[ 1].offset: 0\n"
      " param->stepf[  0].coord[ 1].stride: 2\n"
      " param->stepf[  0].coord[ 1].close : 1\n"
      " param->stepf[  0].value[ 0].fname : v.dat\n"
      " param->stepf[  0].value[ 0].ftype : binary\n"
      " param->stepf[  0].value[ 0].skip  : 8\n"
      " param->stepf[  0].value[ 0].offset: 1\n"
      " param->stepf[  0].value[ 0].stride: 1\n"
      " param->stepf[  0].value[ 0].close : 0\n";
  EXPECT_EQ(out.run_log, expected);
}

TEST(FldDescriptionLog, ListsTheFirstFourStepsOnly) {
  FieldPass ctx;
  Outcome out = read_description(ctx, "nstep=6\n" + kHead + "DO\nvariable 1 file=v\nEOT\nENDDO\n");
  ASSERT_TRUE(out.read) << out.error_log;
  EXPECT_NE(out.run_log.find(" param->stepf[  3].value[ 0].fname : v\n"), std::string::npos);
  EXPECT_EQ(out.run_log.find("param->stepf[  4]"), std::string::npos);
  EXPECT_EQ(ctx.fld().stepf.size(), 6u);
}

class FldDescriptionFile : public ReaderTest<FieldPass> {
 protected:
  FldDescriptionFile() { ctx.param.in_dir = dir_.path(); }
};

TEST_F(FldDescriptionFile, AMissingFileIsReportedOnStandardOutput) {
  ctx.param.field_file = "missing.fld";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(ctx.reader.read_filter_fld(ctx.mesh, ctx.variables));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Can't open file : " + in_dir("missing.fld") + "\n");
}

TEST_F(FldDescriptionFile, AFixtureDataSetReadsBack) {
  FieldDataSet set;
  set.header.dims[0] = 3;
  set.header.veclen = 2;
  set.coords = {{0, 1, 2}, {0, 1}, {0, 1}};
  set.values.assign(2, std::vector<std::vector<float>>(2, std::vector<float>(12, 1.0f)));
  write_field_data_set(dir_.path(), "set.fld", set);
  ctx.param.field_file = "set.fld";
  ctx.param.end_step = 1;
  ASSERT_TRUE(ctx.reader.read_filter_fld(ctx.mesh, ctx.variables)) << error_log();
  EXPECT_EQ(ctx.fld().nstep, 2);
  EXPECT_EQ(ctx.mesh.m_nnodes, 12);
  EXPECT_EQ(ctx.fld().stepf[1].value[1].fname, "set.fld.1");
  EXPECT_EQ(ctx.fld().stepf[1].value[1].skip, 48);
  EXPECT_EQ(ctx.fld().stepf[0].coord[2].skip, 20);
}

}  // namespace
