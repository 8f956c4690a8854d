// Whole conversions of meshes of mixed element types by the real binary:
// the element-type split, its per-type files and one pass per type, the
// outputs checked byte for byte against what the tests work out on their
// own, and the real mixed samples against what VTK reads from them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vtkAVSucdReader.h>
#include <vtkCellData.h>
#include <vtkCellType.h>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkUnstructuredGrid.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "index_file_decoder.h"
#include "test_support.h"
#include "ucd_binary_fixture.h"

namespace {

template <class T>
std::string bytes_of(const std::vector<T>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

std::string step_name(const char* format, int step) {
  char name[64];
  std::snprintf(name, sizeof name, format, step);
  return name;
}

// What the pass of one type writes with n_layer 0 and file_type 2, worked
// out from the type's subsets of the steps first_step, first_step + 1, ...:
// the coordinates of the first step, the connectivity counted from 0, per
// step the values kind after kind, and in the index file the counts and
// each kind's range (null values left out when the kind has a null flag).
void expect_pass_files(const std::string& out, const std::string& prefix, int first_step,
                       const std::vector<UcdFixture>& subsets) {
  const UcdFixture& first = subsets[0];
  EXPECT_EQ(read_file(out + "/" + prefix + "_coord.dat"), bytes_of(first.coords)) << prefix;
  std::vector<uint32_t> connect;
  for (int32_t number : first.connectivity) connect.push_back(static_cast<uint32_t>(number - 1));
  EXPECT_EQ(read_file(out + "/" + prefix + "_connect.dat"), bytes_of(connect)) << prefix;
  std::vector<float> ranges;
  for (size_t s = 0; s < subsets.size(); ++s) {
    std::vector<float> values;
    for (const UcdFixtureComponent& c : subsets[s].node_data.components) {
      const size_t nodes = c.values.size() / c.veclen;
      for (int32_t j = 0; j < c.veclen; ++j) {
        float low = c.null_flag != 0 ? FLT_MAX : c.values[j];
        float high = c.null_flag != 0 ? -FLT_MAX : c.values[j];
        for (size_t i = 0; i < nodes; ++i) {
          const float v = c.values[i * c.veclen + j];
          values.push_back(v);
          if (c.null_flag != 0 && v == c.null_data) continue;
          low = std::min(low, v);
          high = std::max(high, v);
        }
        ranges.insert(ranges.end(), {low, high});
      }
    }
    const std::string name = prefix + step_name("_%05d_value.dat", first_step + static_cast<int>(s));
    EXPECT_EQ(read_file(out + "/" + name), bytes_of(values)) << name;
  }
  const IndexFile index = decode_index_file(out + "/" + prefix + ".qvi");
  EXPECT_TRUE(index.whole) << prefix;
  EXPECT_EQ(index.nnodes, static_cast<int32_t>(first.node_ids.size())) << prefix;
  EXPECT_EQ(index.nelements, static_cast<int32_t>(first.element_ids.size())) << prefix;
  EXPECT_EQ(index.element_type, first.types[0]) << prefix;
  EXPECT_EQ(index.ranges, ranges) << prefix;
}

// The subsets of type `code` of the data set's steps.
std::vector<UcdFixture> type_subsets(const std::vector<UcdFixture>& steps, int8_t code) {
  std::vector<UcdFixture> subsets;
  for (const UcdFixture& step : steps) subsets.push_back(ucd_type_subset(step, code));
  return subsets;
}

// AVS UCD ASCII text of the same data sets. Reals are written with 9
// significant digits, which read back as the same float32.
std::string real(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

const char* cell_keyword(int8_t code) {
  static const std::map<int8_t, const char*> kKeywords = {{2, "tri"}, {3, "quad"}, {4, "tet"},
                                                          {5, "pyr"}, {6, "prism"}, {7, "hex"}};
  return kKeywords.at(code);
}

// The count line's two counts, the node lines and the element lines.
std::string ascii_mesh(const UcdFixture& f, const std::string& counts_tail) {
  std::string text = std::to_string(f.node_ids.size()) + " " + std::to_string(f.element_ids.size()) + counts_tail + "\n";
  for (size_t n = 0; n < f.node_ids.size(); ++n) {
    text += std::to_string(f.node_ids[n]);
    for (int a = 0; a < 3; ++a) text += " " + real(f.coords[3 * n + a]);
    text += "\n";
  }
  for (size_t e = 0, c = 0; e < f.element_ids.size(); ++e) {
    text += std::to_string(f.element_ids[e]) + " " + std::to_string(f.materials[e]) + " " + cell_keyword(f.types[e]);
    const size_t corners = f.types[e] == 7 ? 8 : f.types[e] == 6 ? 6 : f.types[e] == 5 ? 5 : f.types[e] == 2 ? 3 : 4;
    for (size_t j = 0; j < corners; ++j, ++c) text += " " + std::to_string(f.connectivity[c]);
    text += "\n";
  }
  return text;
}

size_t kinds_of(const UcdFixtureSection& section) {
  size_t kinds = 0;
  for (const UcdFixtureComponent& c : section.components) kinds += c.veclen;
  return kinds;
}

// A variable section: the header line, the labels, one line per entity.
std::string ascii_section(const UcdFixtureSection& section, const std::vector<int32_t>& ids) {
  if (section.components.empty()) return "";
  std::string text = std::to_string(section.components.size());
  for (const UcdFixtureComponent& c : section.components) text += " " + std::to_string(c.veclen);
  text += "\n";
  for (const UcdFixtureComponent& c : section.components) text += c.name + ", " + c.unit + "\n";
  for (size_t i = 0; i < ids.size(); ++i) {
    text += std::to_string(ids[i]);
    for (const UcdFixtureComponent& c : section.components) {
      for (int32_t j = 0; j < c.veclen; ++j) text += " " + real(c.values[i * c.veclen + j]);
    }
    text += "\n";
  }
  return text;
}

std::string ascii_variables(const UcdFixture& f) {
  return ascii_section(f.node_data, f.node_ids) + ascii_section(f.element_data, f.element_ids);
}

// A step list in mode "data": the mesh with the first block only.
std::string ascii_step_list(const std::vector<UcdFixture>& steps, int first_step) {
  std::string text = std::to_string(steps.size()) + "\ndata\n";
  for (size_t s = 0; s < steps.size(); ++s) {
    text += "step" + std::to_string(first_step + static_cast<int>(s)) + "\n";
    if (s == 0) text += ascii_mesh(steps[0], "");
    text += std::to_string(kinds_of(steps[s].node_data)) + " " + std::to_string(kinds_of(steps[s].element_data)) +
            "\n" + ascii_variables(steps[s]);
  }
  return text;
}

// A classic single-step file: the count line also gives the data counts.
std::string ascii_classic(const UcdFixture& f) {
  return ascii_mesh(f, " " + std::to_string(kinds_of(f.node_data)) + " " +
                           std::to_string(kinds_of(f.element_data)) + " 0") +
         ascii_variables(f);
}

// ASCII files carry no title, no step time and no null flags.
UcdFixture as_ascii(UcdFixture f) {
  f.title.clear();
  f.step_time = 0;
  for (UcdFixtureSection* section : {&f.node_data, &f.element_data}) {
    for (UcdFixtureComponent& c : section->components) {
      c.null_flag = 0;
      c.null_data = 0;
    }
  }
  return f;
}

// The data sets of the runs below: ucd_tet_hex_mesh over a step range, in
// one of the input forms.
struct InputForm {
  const char* name;
  int first_step;
  int last_step;
  // Writes the input into `dir` and gives its parameter lines.
  std::function<std::vector<std::string>(const TempDir& dir, const std::vector<UcdFixture>& steps)> write;
  bool ascii;
  const char* suffix;  // of the per-type files
};

std::vector<std::string> write_binary(const TempDir& dir, const std::vector<UcdFixture>& steps) {
  for (size_t s = 0; s < steps.size(); ++s) {
    UcdLayout layout;
    layout.data_file = s > 0;
    save_ucd_binary(dir / step_name("data_%05d.inp", steps[s].step_no), steps[s], layout);
  }
  return {"in_prefix=data_", "in_suffix=.inp"};
}

const InputForm kBinary = {"AVS UCD binary", 0, 1, write_binary, false, ".inp"};
const InputForm kInputForms[] = {
    kBinary,
    {"AVS UCD ASCII step list", 1, 2,
     [](const TempDir& dir, const std::vector<UcdFixture>& steps) {
       write_file(dir / "list.inp", ascii_step_list(steps, 1));
       return std::vector<std::string>{"ucd_inp=list.inp"};
     },
     true, ""},
    {"AVS UCD ASCII classic file", 0, 0,
     [](const TempDir& dir, const std::vector<UcdFixture>& steps) {
       write_file(dir / "classic.inp", ascii_classic(steps[0]));
       return std::vector<std::string>{"ucd_inp=classic.inp"};
     },
     true, ""},
};

// The steps of an input form, as its files hold them.
std::vector<UcdFixture> form_steps(const InputForm& form) {
  std::vector<UcdFixture> steps;
  for (int s = form.first_step; s <= form.last_step; ++s)
    steps.push_back(form.ascii ? as_ascii(ucd_tet_hex_mesh(s)) : ucd_tet_hex_mesh(s));
  return steps;
}

RunResult convert(const TempDir& dir, const InputForm& form, const std::vector<std::string>& extra) {
  std::vector<std::string> lines = form.write(dir, form_steps(form));
  lines.insert(lines.end(), {"out_dir=out", "out_prefix=run", "n_layer=0", "file_type=2",
                             "start_step=" + std::to_string(form.first_step),
                             "end_step=" + std::to_string(form.last_step)});
  lines.insert(lines.end(), extra.begin(), extra.end());
  return run_with_params(dir.path(), lines);
}

// The per-type files of the tetrahedra (04) and the hexahedron (07).
std::vector<std::string> type_file_names(const InputForm& form) {
  std::vector<std::string> names;
  for (const char* type : {"04-run", "07-run"}) {
    for (int s = form.first_step; s <= form.last_step; ++s) names.push_back(type + step_name("%05d", s) + form.suffix);
  }
  return names;
}

// What the passes write for the steps of `form`, in list_dir order.
std::vector<std::string> pass_file_names(const InputForm& form) {
  std::vector<std::string> names;
  for (const char* type : {"04-run", "07-run"}) {
    const std::string prefix = type;
    names.push_back(prefix + ".qvi");
    for (int s = form.first_step; s <= form.last_step; ++s) names.push_back(prefix + step_name("_%05d_value.dat", s));
    names.push_back(prefix + "_connect.dat");
    names.push_back(prefix + "_coord.dat");
  }
  return names;
}

std::vector<std::string> sorted_union(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

// The " m_types[" lines of the run log of a run whose types are 4 and 7:
// every other index listed as empty.
const char* kEmptyTypeIndices =
    " m_types[0]:0\n m_types[1]:0\n m_types[2]:0\n m_types[3]:0\n m_types[5]:0\n m_types[6]:0\n"
    " m_types[8]:0\n m_types[9]:0\n m_types[10]:0\n m_types[11]:0\n m_types[12]:0\n m_types[13]:0\n"
    " m_types[14]:0\n m_types[15]:0\n";

TEST(ElementTypeSplitConversion, TwoPassesOverThePerTypeFiles) {
  for (const InputForm& form : kInputForms) {
    TempDir dir;
    RunResult run = convert(dir, form, {"multi_element_type=1", "temp_delete=0"});
    ASSERT_EQ(run.status, 0) << form.name << "\n" << run.error_log;
    ASSERT_EQ(run.error_log, "") << form.name;
    EXPECT_EQ(lines_starting(run.run_log, " m_types["), kEmptyTypeIndices) << form.name;
    // Standard output holds the summary alone.
    EXPECT_EQ(run.out.rfind("converted ", 0), 0u) << form.name << "\n" << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << form.name << "\n" << run.out;
    const std::string out = dir / "out";
    EXPECT_EQ(list_dir(out), sorted_union(type_file_names(form), pass_file_names(form))) << form.name;
    const std::vector<UcdFixture> steps = form_steps(form);
    for (int8_t code : {4, 7}) {
      const std::vector<UcdFixture> subsets = type_subsets(steps, code);
      const std::string prefix = code == 4 ? "04-run" : "07-run";
      for (size_t s = 0; s < subsets.size(); ++s) {
        const std::string name = prefix + step_name("%05d", form.first_step + static_cast<int>(s)) + form.suffix;
        EXPECT_EQ(read_file(out + "/" + name), ucd_binary_bytes(subsets[s], UcdLayout())) << form.name << " " << name;
      }
      expect_pass_files(out, prefix, form.first_step, subsets);
    }
  }
}

TEST(ElementTypeSplitConversion, TempDeleteRemovesEachPerTypeFileAfterItsStep) {
  for (const char* temp_delete : {"temp_delete=0", "temp_delete=1"}) {
    TempDir dir;
    RunResult run = convert(dir, kBinary, {"multi_element_type=1", temp_delete});
    ASSERT_EQ(run.error_log, "") << temp_delete;
    const bool kept = std::string(temp_delete) == "temp_delete=0";
    EXPECT_EQ(list_dir(dir / "out"),
              kept ? sorted_union(type_file_names(kBinary), pass_file_names(kBinary)) : pass_file_names(kBinary))
        << temp_delete;
    // The summary counts the files that stay.
    EXPECT_EQ(summary_totals(run.out), folder_totals(dir / "out")) << temp_delete << "\n" << run.out;
  }
}

TEST(ElementTypeSplitConversion, MixedMeshWithoutTheKeyIsSplitToo) {
  TempDir asked;
  TempDir unasked;
  RunResult with_key = convert(asked, kBinary, {"multi_element_type=1"});
  RunResult without_key = convert(unasked, kBinary, {});
  ASSERT_EQ(with_key.error_log, "");
  ASSERT_EQ(without_key.error_log, "");
  const std::string line =
      " |||| the elements are of several types: the mesh is split by element type as with "
      "multi_element_type = 1.\n";
  EXPECT_NE(without_key.run_log.find(line), std::string::npos);
  EXPECT_EQ(with_key.run_log.find(line), std::string::npos);
  const std::vector<std::string> names = list_dir(asked / "out");
  ASSERT_EQ(names, pass_file_names(kBinary));
  EXPECT_EQ(list_dir(unasked / "out"), names);
  for (const std::string& name : names)
    EXPECT_EQ(read_file(unasked / ("out/" + name)), read_file(asked / ("out/" + name))) << name;
}

// Large enough for the type sets that all threads find together.
TEST(ElementTypeSplitConversion, SameBytesForOneThreadAndAll) {
  TempDir one;
  TempDir all;
  UcdFixture mesh = ucd_mixed_grid(90, 90, 6);
  UcdFixtureComponent p = fixture_component("p", 1, 0, 0);
  for (size_t n = 0; n < mesh.node_ids.size(); ++n) p.values.push_back(static_cast<float>(n % 13));
  mesh.node_data.components = {p};
  UcdFixtureComponent e = fixture_component("e", 1, 0, 0);
  for (size_t i = 0; i < mesh.element_ids.size(); ++i) e.values.push_back(static_cast<float>(i % 7));
  mesh.element_data.components = {e};
  for (const TempDir* dir : {&one, &all}) {
    save_ucd_binary(*dir / "data_00000.inp", mesh, UcdLayout());
    mkdir((*dir / "out").c_str(), 0755);
  }
  const std::vector<std::string> lines = {"in_prefix=data_", "in_suffix=.inp", "out_dir=out", "out_prefix=run",
                                          "n_layer=2", "file_type=0", "temp_delete=0"};
  ASSERT_EQ(run_with_params(one.path(), lines, 1).error_log, "");
  ASSERT_EQ(run_with_params(all.path(), lines, static_cast<int>(std::thread::hardware_concurrency())).error_log, "");
  const std::vector<std::string> names = list_dir(one / "out");
  ASSERT_EQ(names, list_dir(all / "out"));
  EXPECT_EQ(std::count(names.begin(), names.end(), "06-run00000.inp"), 1);
  for (const std::string& name : names) ASSERT_EQ(read_file(one / ("out/" + name)), read_file(all / ("out/" + name))) << name;
}

// A split that fails stops the run: no pass runs on missing or partial
// per-type files, no index file claims a conversion, and the per-type files
// written before the failure are removed.
TEST(ElementTypeSplitConversion, FailedSplitRunsNoPass) {
  const struct {
    const char* name;
    std::function<void(const TempDir& dir)> spoil;  // after the input is written
    std::vector<std::string> extra;
    std::string error_end;
  } cases[] = {
      {"a per-type file that can not be written",
       [](const TempDir& dir) { ASSERT_EQ(symlink("/dev/full", (dir / "out/07-run00001.inp").c_str()), 0); },
       {},
       " can not write out/07-run00001.inp: No space left on device.\n write_ucdbin error.\n"},
      {"a step file that ends early",
       [](const TempDir& dir) { truncate((dir / "data_00001.inp").c_str(), 120); },
       {},
       " read_ucdbin_data error.\n"},
      {"a per-type file that would overwrite an input",
       [](const TempDir& dir) {
         for (int s = 0; s <= 1; ++s)
           ASSERT_EQ(rename((dir / step_name("data_%05d.inp", s)).c_str(), (dir / step_name("out/04-run%05d.inp", s)).c_str()), 0);
       },
       {"in_dir=out", "in_prefix=04-run"},
       " the element-type split would write out/04-run00000.inp over the input file out/04-run00000.inp: "
       "give another out_dir or out_prefix.\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    mkdir((dir / "out").c_str(), 0755);
    std::vector<std::string> lines = write_binary(dir, form_steps(kBinary));
    c.spoil(dir);
    const std::string input_before = read_file(dir / "out/04-run00000.inp");
    lines.insert(lines.end(), {"out_dir=out", "out_prefix=run", "n_layer=0", "file_type=2", "start_step=0",
                               "end_step=1", "multi_element_type=1"});
    lines.insert(lines.end(), c.extra.begin(), c.extra.end());
    RunResult run = run_with_params(dir.path(), lines);
    EXPECT_EQ(run.status, 1) << c.name;
    ASSERT_GE(run.error_log.size(), c.error_end.size()) << c.name;
    EXPECT_EQ(run.error_log.substr(run.error_log.size() - c.error_end.size()), c.error_end) << c.name;
    // Only the inputs that a case moved there stay.
    const std::vector<std::string> inputs_there = {"04-run00000.inp", "04-run00001.inp"};
    EXPECT_EQ(list_dir(dir / "out"), c.extra.empty() ? std::vector<std::string>() : inputs_there) << c.name;
    // No pass got as far as its counts.
    EXPECT_EQ(run.run_log.find("#### m_nsteps"), std::string::npos) << c.name;
    if (!c.extra.empty()) {
      EXPECT_EQ(read_file(dir / "out/04-run00000.inp"), input_before) << c.name;
    }
  }
}

// The real mixed samples, read by VTK's own AVS UCD reader: the cells of
// each type, the points they use and the point and cell arrays (not VTK's
// "Material Id") as a data set of the tests' own, whose subsets per type
// give what each pass must write.
UcdFixture read_with_vtk(const std::string& path) {
  vtkNew<vtkAVSucdReader> reader;
  reader->SetFileName(path.c_str());
  reader->Update();
  vtkUnstructuredGrid* grid = reader->GetOutput();
  UcdFixture f;
  for (vtkIdType p = 0; p < grid->GetNumberOfPoints(); ++p) {
    double x[3];
    grid->GetPoint(p, x);
    f.node_ids.push_back(static_cast<int32_t>(p + 1));
    for (double value : x) f.coords.push_back(static_cast<float>(value));
  }
  static const std::map<int, int8_t> kCodes = {{VTK_TRIANGLE, 2}, {VTK_QUAD, 3}, {VTK_TETRA, 4},
                                               {VTK_HEXAHEDRON, 7}};
  vtkNew<vtkIdList> ids;
  for (vtkIdType c = 0; c < grid->GetNumberOfCells(); ++c) {
    f.element_ids.push_back(static_cast<int32_t>(c + 1));
    f.materials.push_back(0);
    f.types.push_back(kCodes.at(grid->GetCellType(c)));
    grid->GetCellPoints(c, ids);
    for (vtkIdType j = 0; j < ids->GetNumberOfIds(); ++j) f.connectivity.push_back(static_cast<int32_t>(ids->GetId(j) + 1));
  }
  auto components = [](vtkFieldData* data, vtkIdType entities, UcdFixtureSection& section) {
    for (int a = 0; a < data->GetNumberOfArrays(); ++a) {
      vtkDataArray* array = data->GetArray(a);
      if (std::string(array->GetName()) == "Material Id") continue;
      UcdFixtureComponent c = fixture_component(array->GetName(), array->GetNumberOfComponents(), 0, 0);
      for (vtkIdType i = 0; i < entities; ++i) {
        for (int j = 0; j < c.veclen; ++j) c.values.push_back(static_cast<float>(array->GetComponent(i, j)));
      }
      section.components.push_back(c);
    }
  };
  components(grid->GetPointData(), grid->GetNumberOfPoints(), f.node_data);
  components(grid->GetCellData(), grid->GetNumberOfCells(), f.element_data);
  return f;
}

struct MixedSample {
  const char* name;
  std::vector<int8_t> codes;
  int node_id_reports;  // ids not 1..N: the split's read reports them, its passes never
};

void PrintTo(const MixedSample& sample, std::ostream* os) { *os << sample.name; }

class MixedSamples : public ::testing::TestWithParam<MixedSample> {};

TEST_P(MixedSamples, EveryTypeConvertsAsVtkReadsIt) {
  const MixedSample& sample = GetParam();
  const std::string folder = sample_folder("ucd", sample.name);
  if (folder.empty()) GTEST_SKIP() << missing_sample("ucd", sample.name);
  TempDir dir;
  write_file(dir / sample.name, read_file(folder + "/" + sample.name));
  mkdir((dir / "out").c_str(), 0755);
  RunResult run = run_with_params(
      dir.path(), {"ucd_inp=" + std::string(sample.name), "out_dir=out", "out_prefix=a", "n_layer=0", "file_type=2"});
  ASSERT_EQ(run.status, 0) << run.error_log;
  ASSERT_EQ(run.error_log, "");
  size_t reports = 0;
  for (size_t at = 0; (at = run.run_log.find("Fparam.nodesearch : 1", at)) != std::string::npos; ++at) ++reports;
  EXPECT_EQ(reports, static_cast<size_t>(sample.node_id_reports));
  const UcdFixture vtk_mesh = read_with_vtk(folder + "/" + sample.name);
  std::vector<std::string> index_files;
  for (int8_t code : sample.codes) {
    index_files.push_back(step_name("%02d-a.qvi", code));
    expect_pass_files(dir / "out", step_name("%02d-a", code), 0, {ucd_type_subset(vtk_mesh, code)});
  }
  // No other type, and every per-type file ("TT-a00000") removed after its step.
  std::vector<std::string> qvi_files;
  for (const std::string& name : list_dir(dir / "out")) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".qvi") {
      qvi_files.push_back(name);
    } else {
      EXPECT_NE(name.find('_'), std::string::npos) << name;
    }
  }
  EXPECT_EQ(qvi_files, index_files);
}

INSTANTIATE_TEST_SUITE_P(RealSamples, MixedSamples,
                         ::testing::Values(MixedSample{"lagrit_hextet.inp", {4, 7}, 0},
                                           MixedSample{"cellsnd_ascii.inp", {2, 3}, 1},
                                           MixedSample{"lagrit_triquad_faces.inp", {2, 3}, 0}),
                         [](const ::testing::TestParamInfo<MixedSample>& info) {
                           const std::string name = info.param.name;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
