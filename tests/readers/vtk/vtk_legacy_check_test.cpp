/*
 * Holds check_vtk_legacy_file to hand-written file texts, broken and complete. Each entry of a
 * table of broken texts is written to a fresh folder and must give false and one error line that
 * names the file and the reason. The complete texts must give true and leave the error log empty.
 * Both tests read the messages back through a LogsIn object made on the same folder before the
 * check runs, so the returned value and the log are judged together.
 */
#include "readers/vtk/vtk_legacy_check.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using namespace morv;

namespace {

// Ends in a line break, so a case can add its DATASET line straight after it. Cases that need
// version 5.1 or BINARY spell out their own header.
const char kHead[] = "# vtk DataFile Version 3.0\ntitle\nASCII\n";
// One triangle over three points: CELLS 1 4 declares one cell in four integers, the corner count 3
// and the ids 0 1 2. Attributes added after it therefore need 3 values as POINT_DATA and 1 as
// CELL_DATA.
const char kGrid[] =
    "DATASET UNSTRUCTURED_GRID\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n"
    "CELLS 1 4\n3 0 1 2\nCELL_TYPES 1\n5\n";

struct RefusedCase {
  // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  // A std::string because the binary case holds null bytes, which would end a C string early.
  std::string text;
  const char* error;  // a part of the error line
};

// Files whose every section VTK reads to its end pass; these do not.
const RefusedCase kRefused[] = {
    {"NoHeader", "hello\n", "it is no VTK legacy file"},
    {"NoFormat", "# vtk DataFile Version 3.0\ntitle\nTEXT\n", "neither ASCII nor BINARY"},
    {"UnknownDataset", std::string(kHead) + "DATASET TABLE\n", "none of the five legacy types"},
    {"CellLongerThanItsList",
     std::string(kHead) + "DATASET UNSTRUCTURED_GRID\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\nCELLS 2 6\n3 0 1 2\n9 0\n",
     "a cell has more points than its list holds"},
    {"CellsFewerThanCounted",
     std::string(kHead) + "DATASET POLYDATA\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\nPOLYGONS 2 4\n3 0 1 2\n",
     "do not add up to its count and size"},
    {"CellListEndsEarly", std::string(kHead) + "DATASET POLYDATA\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\nLINES 2 6\n2 0 1\n2 1\n",
     "the cell list ends early"},
    {"FewerTypesThanCells",
     std::string(kHead) + "DATASET UNSTRUCTURED_GRID\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\nCELLS 2 6\n2 0 1\n2 1 2\n"
                          "CELL_TYPES 1\n3\n",
     "fewer cell types than cells"},
    {"Polyhedron", std::string(kHead) + kGrid + "CELL_TYPES 1\n298\n", "polyhedron cells"},
    {"WordForANumber", std::string(kHead) + "DATASET POLYDATA\nPOINTS 2 float\n0 0 0 1 x 0\n", "the points end early"},
    {"FloatOutOfRange", std::string(kHead) + "DATASET POLYDATA\nPOINTS 1 float\n0 0 1e39\n", "the points end early"},
    {"CountBeyondTheFile", std::string(kHead) + "DATASET POLYDATA\nPOINTS 1000000000 float\n0 0 0\n",
     "too short for the values it declares"},
    {"NegativeCount", std::string(kHead) + "DATASET POLYDATA\nPOINTS -3 float\n", "a count is negative"},
    {"UnknownKeyword", std::string(kHead) + kGrid + "SURFACES 1\n", "a keyword the legacy reader"},
    {"AttributeAfterTheData", std::string(kHead) + kGrid + "POINT_DATA 3\nPOINTS 3 float\n",
     "an attribute the legacy readers do not know"},
    {"UnknownElementType", std::string(kHead) + kGrid + "POINT_DATA 3\nVECTORS v quaternion\n",
     "an element type the legacy readers do not read"},
    {"ScalarsWithoutTable", std::string(kHead) + kGrid + "POINT_DATA 3\nSCALARS s float 1\n1 2 3\n",
     "SCALARS without LOOKUP_TABLE"},
    {"FieldLineEndsEarly", std::string(kHead) + kGrid + "FIELD ", "a FIELD line ends early"},
    {"FieldArrayEndsEarly", std::string(kHead) + kGrid + "POINT_DATA 3\nFIELD f 1\na 2 3 int\n1 2 3 4 5\n",
     "a field array ends early"},
    {"TextureOfFourDimensions", std::string(kHead) + kGrid + "POINT_DATA 3\nTEXTURE_COORDINATES t 4 float\n",
     "texture coordinates of other than 1 to 3 dimensions"},
    {"StringsEndEarly", std::string(kHead) + kGrid + "POINT_DATA 3\nFIELD f 1\nlabel 1 3 string\na\nb\n",
     "a field array ends early"},
    {"OffsetsNotRising",
     "# vtk DataFile Version 5.1\ntitle\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n"
     "CELLS 3 3\nOFFSETS vtktypeint64\n0 3 2\nCONNECTIVITY vtktypeint64\n0 1 2\n",
     "do not rise from 0 to the connectivity size"},
    {"OffsetsOfFloats",
     "# vtk DataFile Version 5.1\ntitle\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n"
     "CELLS 2 3\nOFFSETS float\n0 3\n",
     "neither int nor vtktypeint64"},
    {"BinaryPointsEndEarly",
     "# vtk DataFile Version 3.0\ntitle\nBINARY\nDATASET POLYDATA\nPOINTS 3 float\n" + std::string(20, '\0'),
     "the points end early"},
};

// GoogleTest finds this by argument type and prints the name where it would otherwise dump the
// bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedFiles : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFiles, GiveOneErrorLineNamingTheFile) {
  TempDir dir;
  LogsIn logs(dir.path());
  write_file(dir / "data.vtk", GetParam().text);
  EXPECT_FALSE(check_vtk_legacy_file(dir / "data.vtk"));
  const std::string errors = logs.error_log();
  // Position 0 means the log starts with this line. The slash binds tighter than the plus, so the
  // path is joined before the text is put around it.
  EXPECT_EQ(errors.find(" can not read " + dir / "data.vtk" + ": "), 0u) << errors;
  EXPECT_NE(errors.find(GetParam().error), std::string::npos) << errors;
  // The first line break being the last character proves a single line. An empty log would also
  // satisfy this, as npos equals 0 - 1 in size_t; the two checks above rule that out.
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedFiles, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// What VTK writes and reads back passes: every attribute kind, metadata,
// strings, both cell list forms.
TEST(VtkLegacyCheck, PassesCompleteFiles) {
  TempDir dir;
  LogsIn logs(dir.path());
  std::string tensors;
  // TENSORS6 takes six values for each of the three points, 18 in all.
  for (int i = 0; i < 3 * 6; ++i) tensors += "1 ";
  // The counts must agree section by section: SCALARS s has 2 components for 3 points, so 6
  // values; FIELD f 3 counts NULL_ARRAY as one of its three arrays; the blank line ends the
  // METADATA block; CELL_DATA 1 drops the count to one value.
  const std::string text =
      std::string(kHead) + kGrid +
      "POINT_DATA 3\nSCALARS s float 2\nLOOKUP_TABLE default\n1 2 3 4 5 6\nMETADATA\nCOMPONENT_NAMES\na\nb\n\n"
      "VECTORS v double\n1 2 3 4 5 6 7 8 9\nNORMALS n float\n0 0 1 0 0 1 0 0 1\n"
      "TEXTURE_COORDINATES t 2 float\n0 0 1 0 0 1\nTENSORS6 t6 float\n" + tensors +
      "\nCOLOR_SCALARS c 3\n0 0 0 1 1 1 0.5 0.5 0.5\nLOOKUP_TABLE lut 1\n0 0 0 1\n"
      "FIELD f 3\nNULL_ARRAY\nlabel 1 3 string\na\nb%20c\n\nbits 1 3 bit\n1 0 1\n"
      "CELL_DATA 1\nSCALARS m int\nLOOKUP_TABLE default\n7\n";
  write_file(dir / "legacy.vtk", text);
  EXPECT_TRUE(check_vtk_legacy_file(dir / "legacy.vtk")) << logs.error_log();
  // In the 5.1 form POLYGONS 2 3 counts offsets and connectivity entries, not cells: the two
  // offsets 0 3 bound one triangle of three ids.
  write_file(dir / "v5.vtk", "# vtk DataFile Version 5.1\ntitle\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n"
                              "0 0 0 1 0 0 0 1 0\nMETADATA\nINFORMATION 0\n\nPOLYGONS 2 3\nOFFSETS vtktypeint64\n0 3\n"
                              "CONNECTIVITY vtktypeint64\n0 1 2\n");
  EXPECT_TRUE(check_vtk_legacy_file(dir / "v5.vtk")) << logs.error_log();
  EXPECT_EQ(logs.error_log(), "");
}

}  // namespace
