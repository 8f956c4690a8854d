/*
 * Checks how read_filter_param turns a text file of "key = value" lines into a FilterParam, and
 * how step_text prints a step number through the format stored there. The reading tests write a
 * small param.txt into a temporary folder, read it, and look at the returned status and the filled
 * fields. The rows of kCases share one parameterised test; the tests after it also compare the run
 * log, the error log or standard error, mostly byte for byte, so a change of wording in the reader
 * has to be made here too. LogsIn is set up before the read, because the logs are read back
 * through it.
 */
#include "run/parameter_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "readers/plot3d/plot3d_reader.h"
#include "readers/stl/stl_reader.h"
#include "readers/vtk/vtk_reader.h"
#include "test_support.h"

using namespace morv;

namespace {

// One row of the table: a complete parameter file, the status its reading must return, and the
// checks on the fields afterwards.
struct ParamCase {
  const char* name;
  std::string text;  // the parameter file
  ParamFileStatus result;
  // Called after a failed read too, so a kBad row can pin what the fields hold at that point.
  std::function<void(const FilterParam&)> check;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its messages;
// without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.name; }

class ParamFile : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParamFile, ReadsAsSpecified) {
  const ParamCase& c = GetParam();
  TempDir dir;
  LogsIn logs(dir.path());
  write_file(dir / "param.txt", c.text);
  FilterParam param;
  // EXPECT rather than ASSERT, so that a wrong status does not hide what the field checks have to
  // say.
  EXPECT_EQ(read_filter_param((dir / "param.txt").c_str(), param), c.result);
  c.check(param);
}

// Every output file name starts with the prefix, so nearly every case
// gives one.
const std::string kPrefix = "out_prefix=run\n";

// Must stay below kPrefix: both are initialised at run time, in the order they stand in this file,
// and the rows copy the prefix text. kPrefix ends in a newline, so a row can append its own lines
// directly. The last rows fix the rule for format: exactly one integer conversion. "%%step%-6.4x"
// passes because %% prints a percent sign and is no conversion, while flags, width and precision
// are allowed; "%ld" and "%*d" fail although each has a single conversion.
const ParamCase kCases[] = {
    {"PrefixAloneGivesDefaults", kPrefix, ParamFileStatus::kRead,
     [](const FilterParam& p) {
       EXPECT_EQ(p.in_dir, ".");
       EXPECT_EQ(p.out_dir, ".");
       EXPECT_EQ(p.tmp_dir, ".");
       EXPECT_EQ(p.format, "%05d");
       EXPECT_EQ(p.component, -1);
       EXPECT_EQ(p.temp_delete, 1);
       EXPECT_EQ(p.blocksize, 1024000);
       EXPECT_EQ(p.mpi_div, 2);
       EXPECT_EQ(p.mpi_volume_div, -1);
       // Null stands for no format key given; the run log reports that as input format 0.
       EXPECT_EQ(p.make_reader, nullptr);
       // Both steps default to 0, and the range includes both ends: 0 to 0 is one step.
       EXPECT_EQ(p.nstep, 1);
       EXPECT_EQ(p.struct_grid, 0);
       EXPECT_EQ(p.n_layer_set, 0);
     }},
    {"PrefixAndSuffixPointsTrimmed", "out_prefix=case.\nout_suffix=.dat\n", ParamFileStatus::kRead,
     [](const FilterParam& p) {
       // The point at the end of the prefix and the one at the start of the suffix are dropped:
       // "case." becomes "case" and ".dat" becomes "dat".
       EXPECT_EQ(p.out_prefix, "case");
       EXPECT_EQ(p.out_suffix, "dat");
     }},
    {"BlankDirectoryKeepsDefault", kPrefix + "in_dir =    \nout_dir=\n", ParamFileStatus::kRead,
     [](const FilterParam& p) {
       // An empty value does not overwrite the field, whether nothing or only blanks follow the
       // equals sign.
       EXPECT_EQ(p.in_dir, ".");
       EXPECT_EQ(p.out_dir, ".");
     }},
    {"BlanksRemovedTabsKept", kPrefix + "in_dir = my data\nout_dir=a\tb\n", ParamFileStatus::kRead,
     [](const FilterParam& p) {
       // Blanks go even from the middle of an unquoted value, so "my data" names the folder
       // "mydata"; the tab inside "a\tb" survives.
       EXPECT_EQ(p.in_dir, "mydata");
       EXPECT_EQ(p.out_dir, "a\tb");
     }},
    {"LayerOverEightIsCapped", kPrefix + "n_layer=12\n", ParamFileStatus::kRead,
     [](const FilterParam& p) {
       // Too great a depth is lowered, not refused: 12 becomes 8 and the read still succeeds.
       EXPECT_EQ(p.n_layer, 8);
       // Records that the file gave the key; it is 0 in the case with the prefix alone.
       EXPECT_EQ(p.n_layer_set, 1);
     }},
    {"EndBeforeStartFails", "start_step=10\nend_step=9\nout_prefix=kept\n", ParamFileStatus::kBad,
     [](const FilterParam& p) {
       EXPECT_EQ(p.start_step, 10);
       EXPECT_EQ(p.end_step, 9);
       // The prefix stands after the faulty end_step and is still stored, so the two steps are
       // compared only once the later lines have been read.
       EXPECT_EQ(p.out_prefix, "kept");
     }},
    {"EqualStepsGiveOneStep", kPrefix + "start_step=4\nend_step=4\n", ParamFileStatus::kRead,
     [](const FilterParam& p) { EXPECT_EQ(p.nstep, 1); }},
    {"EightBitFieldKeepsLowByte", kPrefix + "file_type=258\nnodesearch=257\n", ParamFileStatus::kRead,
     [](const FilterParam& p) {
       // 258 is 0x102 and 257 is 0x101; an eight-bit field keeps 0x02 and 0x01. The number check
       // does not catch this, as its range is that of 32 bits.
       EXPECT_EQ(p.file_type, 2);
       EXPECT_EQ(p.nodesearch, 1);
     }},
    {"HashInColumnZeroIsComment", kPrefix + "#in_dir=skipped\n", ParamFileStatus::kRead,
     [](const FilterParam& p) { EXPECT_EQ(p.in_dir, "."); }},
    {"BlankBeforeHashIsComment", kPrefix + " \t#in_dir=skipped\n", ParamFileStatus::kRead,
     [](const FilterParam& p) { EXPECT_EQ(p.in_dir, "."); }},
    {"ValueNeverRedirectsItsLine", kPrefix + "in_dir=/data/stl_bin_file/x\n", ParamFileStatus::kRead,
     [](const FilterParam& p) {
       // The value contains the name of another key, stl_bin_file. Keys are looked for only before
       // the equals sign, so neither the geometry file nor the reader may change.
       EXPECT_EQ(p.in_dir, "/data/stl_bin_file/x");
       EXPECT_EQ(p.geom_file, "");
       EXPECT_EQ(p.make_reader, nullptr);
     }},
    {"VtkPrefixSelectsVtk", kPrefix + "vtk_in_prefix=run_\n", ParamFileStatus::kRead,
     [](const FilterParam& p) {
       // Fills the same field as in_prefix, and picks the reader as well.
       EXPECT_EQ(p.in_prefix, "run_");
       EXPECT_EQ(p.make_reader, make_vtk_reader);
     }},
    {"PlainPrefixKeepsFormat", kPrefix + "in_prefix=run_\n", ParamFileStatus::kRead,
     [](const FilterParam& p) {
       EXPECT_EQ(p.in_prefix, "run_");
       EXPECT_EQ(p.make_reader, nullptr);
     }},
    {"StlKeysDoNotMakeStructuredGrid", kPrefix + "stl_ascii_file=a.stl\n", ParamFileStatus::kRead,
     [](const FilterParam& p) {
       // The STL file name goes to geom_file and struct_grid stays 0; field_file, in the next
       // case, sets it to 1.
       EXPECT_EQ(p.geom_file, "a.stl");
       EXPECT_EQ(p.make_reader, make_stl_ascii_reader);
       EXPECT_EQ(p.struct_grid, 0);
     }},
    {"FieldFileMakesStructuredGrid", kPrefix + "field_file=grid.fld\n", ParamFileStatus::kRead,
     [](const FilterParam& p) { EXPECT_EQ(p.struct_grid, 1); }},
    {"AlternativeKeyNames",
     kPrefix +
         "layer_number=3\nave_element=5\noutput_number=4\noutput_type=1\nmulti_element_type=1\n"
         "temp_delete=0\nblocksize=4096\ncomponent=2\navsucd=1\n",
     ParamFileStatus::kRead,
     [](const FilterParam& p) {
       // Other spellings lead to the same fields: layer_number fills n_layer, ave_element fills
       // elem_ave, output_number fills out_num and output_type fills file_type.
       EXPECT_EQ(p.n_layer, 3);
       EXPECT_EQ(p.elem_ave, 5);
       EXPECT_EQ(p.out_num, 4);
       EXPECT_EQ(p.file_type, 1);
       EXPECT_EQ(p.mult_element_type, 1);
       EXPECT_EQ(p.temp_delete, 0);
       EXPECT_EQ(p.blocksize, 4096);
       EXPECT_EQ(p.component, 2);
       EXPECT_EQ(p.avsucd, 1);
     }},
    {"LastMatchingLineWins", kPrefix + "out_dir=first\nout_dir=second\n", ParamFileStatus::kRead,
     [](const FilterParam& p) {
       EXPECT_EQ(p.out_dir, "second");
       // With no key of its own in the file, the temporary folder follows the final output folder,
       // not the first one given.
       EXPECT_EQ(p.tmp_dir, "second");
     }},
    {"LineWithoutEqualsIgnored", kPrefix + "in_dir\n", ParamFileStatus::kRead,
     [](const FilterParam& p) { EXPECT_EQ(p.in_dir, "."); }},
    {"CarriageReturnEndsValue", "out_prefix=run\r\n", ParamFileStatus::kRead,
     [](const FilterParam& p) { EXPECT_EQ(p.out_prefix, "run"); }},
    {"FormatWithOneIntConversionAccepted", kPrefix + "format=%%step%-6.4x\n", ParamFileStatus::kRead,
     [](const FilterParam& p) { EXPECT_EQ(p.format, "%%step%-6.4x"); }},
    {"FormatReadingStringsRejected", kPrefix + "format=%s%s\n", ParamFileStatus::kBad,
     [](const FilterParam& p) { EXPECT_EQ(p.format, "%s%s"); }},
    {"FormatWithTwoConversionsRejected", kPrefix + "format=%d%d\n", ParamFileStatus::kBad, [](const FilterParam&) {}},
    {"FormatWithoutConversionRejected", kPrefix + "format=step\n", ParamFileStatus::kBad, [](const FilterParam&) {}},
    {"FormatWithLengthModifierRejected", kPrefix + "format=%ld\n", ParamFileStatus::kBad, [](const FilterParam&) {}},
    {"FormatWithStarWidthRejected", kPrefix + "format=%*d\n", ParamFileStatus::kBad, [](const FilterParam&) {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParamFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParamCase>& info) {
                           // Becomes part of the test name, so the names in kCases must be unique
                           // and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// The value of a numeric key, the ignored ones too, is one whole decimal
// number; anything else ends the reading with a line naming the key and
// the value as written.
TEST(ParamFile, NumberValuesAreWholeDecimalNumbers) {
  const std::string not_a_number =
      " is not a number: it takes one whole decimal number, digits with an optional sign.\n";
  // The bounds are those of a signed 32-bit integer; the row with 2147483648 is one past the upper
  // one.
  const std::string does_not_fit = " does not fit: it takes a number from -2147483648 to 2147483647.\n";
  // The row "n_layer(depth) = -" also shows that a note in parentheses after the key is left out
  // of the message, which names plain n_layer.
  const struct {
    const char* line;
    std::string error;
  } bad[] = {
      {"end_step=abc", " end_step = abc" + not_a_number},
      {"n_layer=2.9", " n_layer = 2.9" + not_a_number},
      {"n_layer=3x", " n_layer = 3x" + not_a_number},
      {"n_layer=nan", " n_layer = nan" + not_a_number},
      {"n_layer=", " n_layer = " + not_a_number},
      {"n_layer(depth) = -", " n_layer = -" + not_a_number},
      {"file_type=1 2", " file_type = 1 2" + not_a_number},
      {"file_type=0x2", " file_type = 0x2" + not_a_number},
      {"start_step = 2 5", " start_step = 2 5" + not_a_number},
      {"component = --1", " component = --1" + not_a_number},
      {"blocksize=1e6", " blocksize = 1e6" + not_a_number},
      {"temp_delete = \"1 0\"", " temp_delete = 1 0" + not_a_number},
      {"headfoot = yes", " headfoot = yes" + not_a_number},
      {"avsucd=1.", " avsucd = 1." + not_a_number},
      {"mpi_div = two", " mpi_div = two" + not_a_number},
      {"mpi_volume_div=+", " mpi_volume_div = +" + not_a_number},
      {"mpi_step_div = 1,", " mpi_step_div = 1," + not_a_number},
      {"component = 2147483648", " component = 2147483648" + does_not_fit},
      {"component=-99999999999999999999", " component = -99999999999999999999" + does_not_fit},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    LogsIn logs(dir.path());
    // The valid prefix comes first, so the number is the only thing in the file that can make the
    // read fail.
    write_file(dir / "param.txt", kPrefix + c.line + "\n");
    FilterParam param;
    EXPECT_EQ(read_filter_param((dir / "param.txt").c_str(), param), ParamFileStatus::kBad);
    // Compares the whole log, so a second message after the first would fail the row too.
    EXPECT_EQ(logs.error_log(), c.error);
  }
  // Accepted spellings: a sign, tabs or blanks around the number, quotes, and leading zeros, which
  // do not make it octal. The lowest 32-bit value is still in range.
  const struct {
    const char* line;
    int64_t component;
  } good[] = {
      {"component = -3 ", -3},   {"component=\t+4\t", 4},   {"component = 007", 7},
      {"component = \" 5 \"", 5}, {"component=-2147483648", INT32_MIN},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    LogsIn logs(dir.path());
    // Every row also carries headfoot and the mpi keys with well-formed numbers, to show that
    // these pass the same check without an error.
    write_file(dir / "param.txt",
               kPrefix + c.line + "\nheadfoot = 1\nmpi_div = 3 \nmpi_volume_div=\t-1\nmpi_step_div=+0\n");
    FilterParam param;
    EXPECT_EQ(read_filter_param((dir / "param.txt").c_str(), param), ParamFileStatus::kRead);
    EXPECT_EQ(param.component, c.component);
    EXPECT_EQ(logs.error_log(), "");
  }
}

TEST(ParamFile, ReportLinesInOrder) {
  TempDir dir;
  LogsIn logs(dir.path());
  // n_layer=12 and mpi_div=3 are chosen to bring out the two notices, one before the report and
  // one near its end.
  write_file(dir / "param.txt", "n_layer=12\nout_prefix=case.\nmpi_div=3\n");
  FilterParam param;
  // Capturing has to begin before the read, which writes the notice about the depth.
  testing::internal::CaptureStderr();
  ASSERT_EQ(read_filter_param((dir / "param.txt").c_str(), param), ParamFileStatus::kRead);
  // The depth given is not the depth converted: said on standard error too.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "The value of specified n_layer exceeded the limit value.\n");
  // The order shows the stages of the read. The notice on mpi_div comes first, and the report then
  // gives 2, not the 3 from the file. The prefix is already trimmed to "case", but n_layer is
  // still 12, since the depth is lowered only after its report line. The misspelt "paramter" is
  // part of the text written and has to match.
  EXPECT_EQ(logs.run_log(),
            " paramter (mpi_div) is ignored.\n"
            " NEW:param->input_format     : 0\n"
            " param->in_dir     : .\n"
            " param->in_prefix  : \n"
            " param->in_suffix  : \n"
            " param->out_dir    : .\n"
            " param->out_prefix : case\n"
            " param->out_suffix : \n"
            " param->tmp_dir    : .\n"
            " param->format     : %05d\n"
            " param->start_step : 0\n"
            " param->end_step   : 0\n"
            " param->n_layer    : 12\n"
            " param->elem_ave   : 0\n"
            " param->file_type  : 0\n"
            " param->out_num    : 0\n"
            " param->field_file : \n"
            " param->ucd_inp    : \n"
            " param->geom_file  : \n"
            " param->avsucd     : 0\n"
            " param->mpi_div          : 2\n"
            " param->mpi_volume_div   : -1\n"
            " param->mpi_step_div     : -1\n"
            " param->mult_element_type: 0\n"
            " param->temp_delete      : 1\n"
            " param->blocksize        : 1024000\n"
            " The value of specified n_layer exceeded the limit value.\n"
            " param->struct_grid      : 0\n");
}

// A format key names the reader, the last one given deciding, and the run
// log reports the format's number; the AVS keys name none.
TEST(ParamFile, FormatKeysNameTheirReader) {
  // The rows with two or more keys cover the order: vtk_file after an STL key replaces the STL
  // reader, whereas ucd_inp and field_file after vtk_file leave the VTK reader in place.
  const struct {
    const char* keys;
    ReaderFactory reader;
    const char* reported;
  } cases[] = {
      {"stl_ascii_file=a.stl\n", make_stl_ascii_reader, " NEW:param->input_format     : 2\n"},
      {"stl_bin_file=a.stl\n", make_stl_binary_reader, " NEW:param->input_format     : 3\n"},
      {"plot3d_config_file=p.cfg\n", make_plot3d_reader, " NEW:param->input_format     : 4\n"},
      {"vtk_in_suffix=vtk\n", make_vtk_reader, " NEW:param->input_format     : 5\n"},
      {"stl_ascii_file=a.stl\nvtk_file=a.vtk\n", make_vtk_reader, " NEW:param->input_format     : 5\n"},
      {"vtk_file=a.vtk\nucd_inp=a.inp\nfield_file=a.fld\n", make_vtk_reader,
       " NEW:param->input_format     : 5\n"},
      {"ucd_inp=a.inp\n", nullptr, " NEW:param->input_format     : 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDir dir;
    LogsIn logs(dir.path());
    write_file(dir / "param.txt", kPrefix + c.keys);
    FilterParam param;
    ASSERT_EQ(read_filter_param((dir / "param.txt").c_str(), param), ParamFileStatus::kRead);
    EXPECT_EQ(param.make_reader, c.reader);
    // Position 0, not merely found: the format line must open the run log.
    EXPECT_EQ(logs.run_log().find(c.reported), 0u);
  }
}

TEST(ParamFile, FailuresWriteTheirLines) {
  TempDir dir;
  LogsIn logs(dir.path());
  write_file(dir / "param.txt", kPrefix + "start_step=10\nend_step=9\n");
  FilterParam param;
  EXPECT_EQ(read_filter_param((dir / "param.txt").c_str(), param), ParamFileStatus::kBad);
  // The odd wording is the program's own message and is compared exactly.
  EXPECT_EQ(logs.error_log(), " The laege and small relation is wrong.\n");

  write_file(dir / "param.txt", kPrefix + "format=%s%s\n");
  EXPECT_EQ(read_filter_param((dir / "param.txt").c_str(), param), ParamFileStatus::kBad);
  // Searches for a part only, so the rest of the message, and whatever the log held before it,
  // does not matter here.
  EXPECT_NE(logs.error_log().find("format = %s%s is not a step number format"), std::string::npos);
}

// Without a prefix the index file would be the hidden ".qvi".
TEST(ParamFile, PrefixMissingOrEmptyFails) {
  // Four ways to end up with no prefix: the key absent, only blanks, a lone point, and a quoted
  // point. The last two become empty once the final point is dropped.
  for (const char* text : {"in_prefix=run_\n", "out_prefix =  \n", "out_prefix = .\n", "out_prefix=\".\"\n"}) {
    SCOPED_TRACE(text);
    TempDir dir;
    LogsIn logs(dir.path());
    write_file(dir / "param.txt", text);
    FilterParam param;
    EXPECT_EQ(read_filter_param((dir / "param.txt").c_str(), param), ParamFileStatus::kBad);
    EXPECT_EQ(logs.error_log(),
              " out_prefix is missing or empty (a final \".\" is dropped): the output files are named after "
              "it.\n");
  }
}

TEST(ParamFile, MissingFileReportedOnStandardErrorAlone) {
  TempDir dir;
  LogsIn logs(dir.path());
  FilterParam param;
  testing::internal::CaptureStderr();
  // A file that cannot be opened has its own status, apart from kBad for faulty contents.
  EXPECT_EQ(read_filter_param((dir / "absent.txt").c_str(), param), ParamFileStatus::kCannotOpen);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "can not open " + (dir / "absent.txt") + " .\n");
  // The folder must stay empty, which means that not even a log file was created.
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{});
}

TEST(StepText, FormatsTheStepNumber) {
  FilterParam param;
  EXPECT_EQ(step_text(param, 7), "00007");
  // The result is that of printf: 12 padded to three digits gives "012", and %% gives a single
  // percent sign.
  param.format = "_%03d%%";
  EXPECT_EQ(step_text(param, 12), "_012%");
}

}  // namespace
