// Hostile parameter files and inputs through the real binary: each ends
// with its error line and exit status, fast, and leaves no index file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

const char kFacet[] =
    " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n"
    "  endloop\n endfacet\n";

struct HostileCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  std::vector<std::string> params;                         // out_dir=out and out_prefix=h are added
  int status;
  const char* error;  // a part of the error log
};

std::string long_comment() { return "#" + std::string(600, 'x') + "out_prefix=INJECTED"; }

const std::vector<HostileCase>& hostile_cases() {
  static const std::vector<HostileCase> cases = {
      {"StlFromDevZero", {}, {"stl_ascii_file=/dev/zero", "in_dir=/"}, 1, "stl_ascii_read_geom error"},
      {"FieldFromDevUrandom", {}, {"field_file=/dev/urandom", "in_dir=/"}, 1, "read_filter_fld error."},
      {"UcdAsciiFromDevZero", {}, {"ucd_inp=/dev/zero", "in_dir=/"}, 1, "read_ucd_inp_file error."},
      {"EmptyAsciiStl", {{"s.stl", ""}}, {"stl_ascii_file=s.stl"}, 1, "ends before its endsolid line"},
      {"SolidAlone", {{"s.stl", "solid s\n"}}, {"stl_ascii_file=s.stl"}, 1, "ends before its endsolid line"},
      {"AsciiStlCutBetweenFacets",
       {{"s.stl", std::string("solid s\n") + kFacet + " facet normal 0 0 1\n  outer"}},
       {"stl_ascii_file=s.stl"},
       1,
       "stl_ascii_read_geom error"},
      {"AsciiStlWithoutFacets", {{"s.stl", "solid s\nendsolid s\n"}}, {"stl_ascii_file=s.stl"}, 1,
       "stl_ascii_read_geom error"},
      {"AsciiStlWithANul",
       {{"s.stl", std::string("solid s\n") + kFacet + std::string(1, '\0') + "endsolid s\n"}},
       {"stl_ascii_file=s.stl"},
       1,
       "stl_ascii_read_geom error"},
      {"DirectoryAsStl", {}, {"stl_ascii_file=."}, 1, "stl_ascii_read_geom error"},
      {"FieldCutAfterNdim", {{"f.fld", "# AVS\nndim=3\n"}}, {"field_file=f.fld"}, 1, "gives no dim1"},
      {"RepeatBlockCutAfterItsFile",
       {{"f.fld", "ndim=1\ndim1=2\nnspace=1\nveclen=1\ndata=float\nfield=uniform\nnstep=2\nDO\n"
                  "variable 1 file=v.dat filetype=binary\n"}},
       {"field_file=f.fld"},
       1,
       "ends before its EOT line"},
      {"HugeVeclenWithPerStepFiles",
       {{"f.fld", "ndim=3\ndim1=2\ndim2=2\ndim3=2\nnspace=3\nveclen=50000000\ndata=float\n"
                  "field=irregular\n"}},
       {"field_file=f.fld", "geom_file=g.geo", "in_prefix=var_"},
       1,
       "veclen is 50000000"},
      {"NLayerEightOnATinyStl",
       {{"s.stl", std::string("solid s\n") + kFacet + "endsolid s\n"}},
       {"stl_ascii_file=s.stl", "n_layer=8"},
       1,
       "the output needs 67108865 files"},
      {"WideStepFormat", {}, {"format=%2147483647d"}, 255, "is not a step number format"},
      {"StepRangeBeyondInt32", {}, {"start_step=-2147483648", "end_step=2147483647"}, 255,
       "at most 2147483647 steps"},
      {"StepsWithoutInputFiles",
       {{"s.stl", std::string("solid s\n") + kFacet + "endsolid s\n"}},
       {"in_dir=.", "ucd_inp=", "stl_ascii_file=s.stl", "end_step=2147483646"},
       1,
       "the output needs"},
      {"MixedStepListOfBillionsOfSteps",
       {{"list.inp", "1\ndata\nstep1\n5 2\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n5 1 1 0\n1 1 tet 1 2 3 4\n"
                     "2 1 tri 2 3 5\n1 0\n1 1\np, Pa\n1 1\n2 2\n3 3\n4 4\n5 5\n"}},
       {"ucd_inp=list.inp", "start_step=1", "end_step=2000000000"},
       1,
       "the output needs 4000000000 files"},
      {"UnknownKey", {}, {"nlayer = 3"}, 255, "nlayer"},
      {"NumberOutOfRange", {}, {"n_layer=99999999999"}, 255, "n_layer"},
  };
  return cases;
}

class HostileInput : public ::testing::TestWithParam<size_t> {};

TEST_P(HostileInput, EndsWithItsErrorLineAndStatus) {
  const HostileCase& c = hostile_cases()[GetParam()];
  TempDir dir;
  for (const auto& file : c.files) write_file(dir / file.first, file.second);
  std::vector<std::string> params = c.params;
  params.push_back("out_dir=out");
  params.push_back("out_prefix=h");
  RunResult run = run_with_params(dir.path(), params);
  EXPECT_EQ(run.status, c.status) << run.error_log;
  // An unknown key is named on standard error and in the run log.
  EXPECT_NE((run.error_log + run.err).find(c.error), std::string::npos) << run.error_log << run.err;
  // Nothing vouches for a failed run's files.
  for (const std::string& name : file_exists(dir / "out") ? list_dir(dir / "out") : std::vector<std::string>{})
    EXPECT_EQ(name.find(".qvi"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInput, ::testing::Range<size_t>(0, hostile_cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(hostile_cases()[info.param].name);
                         });

// The tail of a comment line of any length stays part of the comment.
TEST(HostileParameterFile, LongCommentStaysAComment) {
  TempDir dir;
  write_file(dir / "s.stl", std::string("solid s\n") + kFacet + "endsolid s\n");
  RunResult run = run_with_params(dir.path(), {long_comment(), "stl_ascii_file=s.stl", "out_dir=out",
                                               "out_prefix=s", "file_type=2"});
  ASSERT_EQ(run.status, 0) << run.error_log;
  EXPECT_TRUE(file_exists(dir / "out/s.qvi"));
  for (const std::string& name : list_dir(dir / "out")) EXPECT_EQ(name.find("INJECTED"), std::string::npos);
}

// A parameter file that is not a regular file is a parameter-file error.
TEST(HostileParameterFile, NotARegularFile) {
  TempDir dir;
  mkdir((dir / "params").c_str(), 0755);
  for (const std::string& path : {dir / "params", std::string("/dev/zero")}) {
    RunResult run = run_filter(dir.path(), {path});
    EXPECT_EQ(run.status, 255) << path;
    EXPECT_NE(run.err.find("can not open " + path), std::string::npos) << run.err;
  }
}

// A step file cut short stops the run part-way: exit 1, the files written
// so far stay, and no index file, final or temporary.
TEST(HostileInput, RunStoppedPartWayLeavesNoIndexFile) {
  TempDir dir;
  // A UCD ASCII step list whose second step is cut in its values.
  write_file(dir / "steps.inp",
             "2\ndata\nstep1\n4 1\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n1 7 tet 1 2 3 4\n"
             "1 1\n1 1\np, Pa\n1 1.0\n2 2.0\n3 3.0\n4 4.0\n1 1\ne, J\n1 5.0\n"
             "step2\n1 1\n1 1\np, Pa\n1 1.0\n2 ");
  RunResult run = run_with_params(dir.path(), {"ucd_inp=steps.inp", "start_step=1", "end_step=2",
                                               "out_dir=out", "out_prefix=u", "file_type=2"});
  EXPECT_EQ(run.status, 1) << run.error_log;
  EXPECT_TRUE(file_exists(dir / "out/u_00001_value.dat"));
  EXPECT_FALSE(file_exists(dir / "out/u.qvi"));
  EXPECT_FALSE(file_exists(dir / "out/u.qvi.part"));
  // The run log holds every record up to the failure.
  EXPECT_NE(run.run_log.find(" :::: time_step 2 start.\n |||| read variable data start.\n"), std::string::npos)
      << run.run_log;
}

}  // namespace
