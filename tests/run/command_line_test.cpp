// The command line of the real binary.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

namespace {

// With no argument or two, the usage text goes to standard error and standard output stays empty.
TEST(CommandLine, WrongArgumentCountGivesUsage) {
  TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a.txt", "b.txt"}}) {
    RunResult run = run_filter(dir.path(), args);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err, "usage: morv_filter [--quiet] PARAMFILE\n");
    EXPECT_EQ(run.out, "");
    // Neither log may exist afterwards, so the argument count has to be checked before the logs
    // are opened.
    EXPECT_FALSE(file_exists(dir / "run.log.0000"));
    EXPECT_FALSE(file_exists(dir / "err.log.0000"));
  }
}

// A parameter file that cannot be opened is said on standard error alone:
// no log is made in the folder the run was started from.
TEST(CommandLine, MissingParameterFile) {
  TempDir dir;
  RunResult run =
      run_filter(dir.path(), {"absent.txt"}, {}, 0, {"env", "-u", "FILTER_ERRFILE", "-u", "FILTER_LOGFILE"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, "can not open absent.txt .\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"stderr.txt", "stdout.txt"}));
}

TEST(CommandLine, BadStepFormatEndsTheRun) {
  TempDir dir;
  // A step number is an int, and formatting it with %s would make printf read it as a pointer, so
  // the format has to be refused while the parameters are read.
  RunResult run = run_with_params(dir.path(), {"format=%s%s"});
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.error_log.find("read_filter_param error.\n"), std::string::npos);
}

TEST(CommandLine, RunLogStartsWithReportAndByteOrder) {
  TempDir dir;
  RunResult run = run_with_params(dir.path(), {"out_prefix=x", "in_prefix=absent"});
  // Position 0 pins the report to the very start of the log, ahead of the byte-order line. The
  // exit status is left unchecked because this test is about what was logged, not how the run
  // ended.
  EXPECT_EQ(run.run_log.find(" NEW:param->input_format     : 0\n"), 0u);
  EXPECT_NE(run.run_log.find(" #### Little endian\n"), std::string::npos);
}

// Both runs share one folder. The second log must begin with the bytes of the first and be exactly
// twice as long, so the log is appended to and holds nothing that varies between equal runs, such
// as a time of day.
TEST(CommandLine, LogsGrowAcrossRuns) {
  TempDir dir;
  std::string first = run_with_params(dir.path(), {"out_prefix=x"}).run_log;
  std::string both = run_with_params(dir.path(), {"out_prefix=x"}).run_log;
  // Two empty logs would pass both checks below, so this one has to stop the test.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(both.size(), 2 * first.size());
}

}  // namespace

namespace {

// One triangle in ASCII STL, enough input for a conversion that succeeds.
const char kOneFacet[] =
    "solid s\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n"
    "  endloop\n endfacet\nendsolid s\n";

TEST(CommandLine, HelpAndVersionNeedNoParameterFile) {
  TempDir dir;
  RunResult help = run_filter(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.find("usage: morv_filter [--quiet] PARAMFILE\n"), 0u);
  for (const char* text : {"n_layer", "stl_ascii_file", "OMP_NUM_THREADS", "Exit status: 0"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  RunResult short_help = run_filter(dir.path(), {"-h"});
  EXPECT_EQ(short_help.status, 0);
  EXPECT_EQ(short_help.out, help.out);
  RunResult version = run_filter(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("morv_filter ") + MORV_VERSION + "\n");
  EXPECT_FALSE(file_exists(dir / "run.log.0000"));
}

// Waiting OpenMP threads sleep unless the user chose how they wait: the
// runtime shows the policy it started with.
TEST(CommandLine, WaitingThreadsSleepUnlessTheUserChose) {
  TempDir dir;
  // env -u takes the variable out of the environment, so a policy set in the shell that started
  // the tests is not mistaken for the user's choice.
  const std::vector<std::string> without_policy = {"env", "-u", "OMP_WAIT_POLICY"};
  // OMP_DISPLAY_ENV makes the OpenMP runtime print its settings on standard error when it starts,
  // so --version is enough of a run and no input is needed.
  RunResult ours = run_filter(dir.path(), {"--version"}, {"OMP_DISPLAY_ENV=TRUE"}, 0, without_policy);
  EXPECT_NE(ours.err.find("OMP_WAIT_POLICY = 'PASSIVE'"), std::string::npos) << ours.err;
  RunResult users = run_filter(dir.path(), {"--version"}, {"OMP_DISPLAY_ENV=TRUE", "OMP_WAIT_POLICY=active"});
  EXPECT_NE(users.err.find("OMP_WAIT_POLICY = 'ACTIVE'"), std::string::npos) << users.err;
}

// A conversion tells what it wrote on standard output, the files and bytes
// that are in out_dir; --quiet silences it.
TEST(CommandLine, SummaryLineUnlessQuiet) {
  const struct {
    const char* settings;
    const char* start;  // of the summary: each step's value file, coordinates, connectivity, index file
    const char* err;    // no terminal: no progress line, only a notice
  } cases[] = {
      {"end_step=0\n", "converted 1 step of 1 sub-volume: 4 files, ", ""},
      {"end_step=1\n", "converted 2 steps of 1 sub-volume: 5 files, ", ""},
      {"end_step=1\nn_layer=1\n", "converted 2 steps of 8 sub-volumes: 5 files, ",
       "7 of the 8 sub-volumes are empty; n_layer = 0 is the deepest octree at which at most half of the "
       "sub-volumes would be empty.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    TempDir dir;
    write_file(dir / "s.stl", kOneFacet);
    write_file(dir / "param.txt", std::string("stl_ascii_file=s.stl\nout_dir=out\nout_prefix=s\nfile_type=2\n") +
                                      c.settings);
    RunResult run = run_filter(dir.path(), {"param.txt"});
    ASSERT_EQ(run.status, 0) << run.error_log;
    EXPECT_EQ(run.out.find(c.start), 0u) << run.out;
    EXPECT_NE(run.out.find("; index file out/s.qvi\n"), std::string::npos) << run.out;
    EXPECT_EQ(summary_totals(run.out), folder_totals(dir / "out")) << run.out;
    EXPECT_EQ(run.err, c.err);
    RunResult quiet = run_filter(dir.path(), {"--quiet", "param.txt"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
  }
}

// A failure shows its error-log lines on standard error as well.
TEST(CommandLine, FailureEchoedOnStandardError) {
  TempDir dir;
  RunResult run = run_with_params(dir.path(), {"stl_ascii_file=absent.stl", "out_dir=out", "out_prefix=s"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("stl_ascii_read_geom error"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// The progress line is drawn only on a terminal: run under a pseudo-terminal.
TEST(CommandLine, ProgressOnATerminal) {
  TempDir dir;
  write_file(dir / "s.stl", kOneFacet);
  write_file(dir / "param.txt", "stl_ascii_file=s.stl\nout_dir=out\nout_prefix=s\nend_step=1\n");
  int terminal = -1;
  // forkpty makes the new terminal the child's standard input, output and error, and gives the
  // parent the other end in terminal.
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child must leave through _exit whenever it can not become the program; returning would
    // run the remaining tests a second time in the copied process.
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    setenv("FILTER_LOGFILE", "run.log", 1);
    setenv("FILTER_ERRFILE", "err.log", 1);
    // execl takes a variable argument list, so the closing null has to be cast to a pointer type.
    execl(MORV_FILTER_BIN, MORV_FILTER_BIN, "param.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The output is read to its end before waitpid, since a child blocked on a full terminal buffer
  // would never exit. On Linux this read fails with EIO once the child's side is closed instead of
  // returning 0, so the loop ends on either.
  std::string screen;
  char buffer[4096];
  ssize_t got;
  while ((got = read(terminal, buffer, sizeof buffer)) > 0) screen.append(buffer, static_cast<size_t>(got));
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  // WEXITSTATUS means something only after a normal exit, so a child killed by a signal has to
  // stop the test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << screen;
  // The carriage return redraws the line in place. Steps keep their own numbers while the count
  // starts at 1, so step 0 is 1 of 2.
  EXPECT_NE(screen.find("\rs: step 0 (1 of 2)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\rs: step 1 (2 of 2)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("converted 2 steps"), std::string::npos) << screen;
}

// A depth above 8 is converted at 8: said on standard error even when
// quiet, since the output is not what was asked for.
TEST(CommandLine, LayerClampSaidEvenWhenQuiet) {
  TempDir dir;
  write_file(dir / "param.txt", "in_prefix=absent\nout_dir=out\nout_prefix=s\nn_layer=9\n");
  RunResult run = run_filter(dir.path(), {"--quiet", "param.txt"});
  EXPECT_EQ(run.status, 1);  // the input is not there: the run stops after the parameter file
  const std::string line = "The value of specified n_layer exceeded the limit value.\n";
  EXPECT_EQ(run.err.find(line), 0u) << run.err;
  EXPECT_NE(run.run_log.find(" " + line), std::string::npos);
  EXPECT_EQ(run.out, "");
}

// Parameter files as a new user writes them, through the binary: the
// status and the line that says what was made of each. Each file starts
// with out_prefix=x.
struct ParamFileCase {
  // Also becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> lines;
  int status;
  const char* log;  // where the text is looked for: "run", "err" or "error"
  const char* text;
};

const std::vector<ParamFileCase>& param_file_cases() {
  static const std::vector<ParamFileCase> cases = {
      {"ValueNamingAKeyIsAValue", {"out_dir = information", "in_prefix=x"}, 1, "run",
       "param->out_dir    : information\n"},
      {"ValueContainingInDir", {"out_dir = my_in_dir_copy", "in_prefix=x"}, 1, "run",
       "param->in_dir     : .\n"},
      {"IndentedCommentIsAComment", {"  # n_layer = 2", "in_prefix=x"}, 1, "run", "param->n_layer    : 0\n"},
      {"MisspeltKeyNamed", {"nlayer = 3", "in_prefix=x"}, 1, "err",
       "unknown key 'nlayer' ignored; did you mean 'n_layer'?"},
      {"LineWithoutEquals", {"n_layer 3", "in_prefix=x"}, 1, "err", "unknown"},
      {"QuotedValueKeepsBlanks", {"in_prefix=\"my run_\"", "out_dir=out"}, 1, "run",
       "param->in_prefix  : my run_\n"},
      {"UnquotedValueDropsBlanks", {"in_prefix = my run_", "out_dir=out"}, 1, "run",
       "param->in_prefix  : myrun_\n"},
      {"FileTypeOutOfRange", {"file_type = 7", "in_prefix=x"}, 255, "error", "file_type"},
      {"NumberTooLarge", {"end_step = 4294967296", "in_prefix=x"}, 255, "error", "end_step"},
      {"NotANumber", {"n_layer = 2.9", "in_prefix=x"}, 255, "err", "n_layer = 2.9 is not a number"},
      {"TwoNumbers", {"start_step = 2 5", "in_prefix=x"}, 255, "error", "start_step = 2 5 is not a number"},
      {"EmptyOutputPrefix", {"in_prefix=x", "out_prefix = ."}, 255, "error", "out_prefix is missing or empty"},
      {"EmptyFileNamesTheInputKeys", {}, 255, "error", "the parameter file names no input"},
      {"OutputFolderMadeWithItsParents", {"in_prefix=x", "out_dir=a/b/c"}, 1, "run",
       "param->out_dir    : a/b/c\n"},
  };
  return cases;
}

// The parameter is an index into param_file_cases(), not the case itself.
class ParamFileThroughTheBinary : public ::testing::TestWithParam<size_t> {};

TEST_P(ParamFileThroughTheBinary, SaysWhatItMadeOfTheLine) {
  const ParamFileCase& c = param_file_cases()[GetParam()];
  TempDir dir;
  std::vector<std::string> lines = {"out_prefix=x"};
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  RunResult run = run_with_params(dir.path(), lines);
  EXPECT_EQ(run.status, c.status) << run.error_log;
  const std::string log = c.log[0] == 'r' ? run.run_log : c.log[2] == 'r' ? run.err : run.error_log;
  EXPECT_NE(log.find(c.text), std::string::npos) << log;
  if (std::string(c.name) == "OutputFolderMadeWithItsParents") {
    EXPECT_TRUE(file_exists(dir / "a/b/c"));
  }
}

// Range leaves out its upper end, so the indices run from 0 to size - 1 and a new row is picked up
// without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, ParamFileThroughTheBinary,
                         ::testing::Range<size_t>(0, param_file_cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(param_file_cases()[info.param].name);
                         });

}  // namespace
