/*
 * Builds AVS field descriptions with their binary data files, and EnSight Gold geometry and
 * variable bytes, so that reader tests need no stored samples. write_field_data_set appends each
 * array to an in-memory file and records the length before it as the component's skip, so
 * description and data agree. field_node_coords computes the expected coordinates from the same
 * FieldDataSet, and read_field_description runs the reader on a description text.
 */
#include "fld_fixture.h"

#include <cstdio>
#include <cstring>

#include "readers/avs_field/avs_field.h"
#include "test_support.h"

using namespace morv;

// Writes all three dim lines even when ndim is 2.
std::string fld_header_text(const FldHeader& h) {
  std::string text = "ndim=" + std::to_string(h.ndim) + "\n";
  for (int a = 0; a < 3; ++a)
    text += "dim" + std::to_string(a + 1) + "=" + std::to_string(h.dims[a]) + "\n";
  text += "nspace=" + std::to_string(h.nspace) + "\n";
  text += "veclen=" + std::to_string(h.veclen) + "\n";
  text += "data=" + h.data + "\n";
  text += "field=" + h.field + "\n";
  return text;
}

std::string fld_entry_line(const char* kind, int number, const FldEntry& e) {
  return std::string(kind) + " " + std::to_string(number) + " file=" + e.file +
         " filetype=binary skip=" + std::to_string(e.skip) + " stride=" + std::to_string(e.stride) +
         " close=" + std::to_string(e.close) + "\n";
}

namespace {
std::string text_record(const std::string& text) {
  // Records are exactly 80 bytes: shorter text is filled with zero bytes, longer text is cut, and
  // text of 80 characters has no terminator.
  std::string record(80, '\0');
  std::memcpy(&record[0], text.data(), text.size() < 80 ? text.size() : 80);
  return record;
}
}  // namespace

std::string ensight_geometry(const std::string& title, int32_t ni, int32_t nj, int32_t nk,
                             const std::vector<float>& xyz) {
  // Eight text records and four int32 make 656 bytes before the first coordinate. For 2 × 2 × 2
  // nodes x starts at 656, y at 688 and z at 720.
  std::string bytes = text_record("C Binary") + text_record("description 1") + text_record(title) +
                      text_record("node id off") + text_record("element id off") +
                      text_record("part");
  put(bytes, int32_t(1));
  bytes += text_record("block part") + text_record("block");
  put(bytes, ni);
  put(bytes, nj);
  put(bytes, nk);
  // Turns node-major triples into one array per axis: all x, then all y, then all z.
  for (size_t c = 0; c < 3; ++c) {
    for (size_t n = 0; 3 * n + c < xyz.size(); ++n) put(bytes, xyz[3 * n + c]);
  }
  return bytes;
}

std::string ensight_variable(const std::vector<float>& values) {
  // Values start at byte 244, after three text records and the part number.
  std::string bytes = text_record("variable") + text_record("part");
  put(bytes, int32_t(1));
  bytes += text_record("block");
  return bytes + binary_of(values);
}

void write_field_data_set(const std::string& dir, const std::string& name,
                          const FieldDataSet& set) {
  std::string text = fld_header_text(set.header);
  auto ext_line = [](const char* key, const std::vector<float>& ext) {
    // "min_ext=a b c" and "max_ext= a b c": the word rules of the reader.
    std::string line = key;
    for (size_t e = 0; e < ext.size(); ++e) {
      char number[32];
      // Nine significant digits are enough for a float32 to come back unchanged from its text.
      std::snprintf(number, sizeof number, "%.9g", static_cast<double>(ext[e]));
      if (e > 0) line += " ";
      line += number;
    }
    return line + "\n";
  };
  if (!set.min_ext.empty()) text += ext_line("min_ext=", set.min_ext);
  if (!set.max_ext.empty()) text += ext_line("max_ext= ", set.max_ext);

  std::string coords;
  for (size_t c = 0; c < set.coords.size(); ++c) {
    // The skip is the byte count gathered so far, so the entry must be made before the array is
    // appended. Three axes of two points give skips 0, 8 and 16.
    FldEntry entry{name + ".coord", static_cast<int64_t>(coords.size())};
    text += fld_entry_line("coord", static_cast<int>(c + 1), entry);
    coords += binary_of(set.coords[c]);
  }
  if (!set.coords.empty()) write_file(dir + "/" + name + ".coord", coords);

  for (size_t s = 0; s < set.values.size(); ++s) {
    // The step number is not padded, and the entries name the file without its folder.
    const std::string file = name + "." + std::to_string(s);
    std::string values;
    for (size_t v = 0; v < set.values[s].size(); ++v) {
      FldEntry entry{file, static_cast<int64_t>(values.size())};
      text += fld_entry_line("variable", static_cast<int>(v + 1), entry);
      values += binary_of(set.values[s][v]);
    }
    write_file(dir + "/" + file, values);
    // Closes the step: component numbers start again at 1 after it, and skips at 0 in the next
    // step's file.
    text += "EOT\n";
  }
  write_file(dir + "/" + name, text);
}

std::vector<float> field_node_coords(const FieldDataSet& set) {
  const FldHeader& h = set.header;
  // A 2D grid has one layer whatever dims[2] holds, which is 2 by default.
  const int64_t ni = h.dims[0], nj = h.dims[1], nk = h.ndim == 2 ? 1 : h.dims[2];
  const bool uniform = h.field.find("uniform") != std::string::npos;
  const bool irregular = h.field.find("irregular") != std::string::npos;
  // Without extents these defaults make a coordinate equal to its index.
  float low[3] = {0, 0, 0}, step[3] = {1, 1, 1};
  if (uniform && !set.min_ext.empty()) {
    const int64_t points[3] = {ni, nj, nk};
    for (int a = 0; a < 3; ++a) {
      low[a] = set.min_ext[a];
      // An axis with a single point gets step 0, which avoids a division by zero. Extents 0 to 3
      // over 4 points give step 1.
      step[a] = points[a] > 1
                    ? (set.max_ext[a] - set.min_ext[a]) / static_cast<float>(points[a] - 1)
                    : 0.0f;
    }
  }
  // Starts at zero, which is what an axis without a coordinate component keeps.
  std::vector<float> xyz(static_cast<size_t>(3 * ni * nj * nk), 0.0f);
  for (int64_t k = 0; k < nk; ++k) {
    for (int64_t j = 0; j < nj; ++j) {
      for (int64_t i = 0; i < ni; ++i) {
        // i runs fastest: with ni = 2 and nj = 3, point (1, 2, 1) is node 1 + 4 + 6 = 11.
        const int64_t n = i + ni * j + ni * nj * k;
        const int64_t index[3] = {i, j, k};
        for (size_t c = 0; c < 3; ++c) {
          float& out = xyz[static_cast<size_t>(3 * n) + c];
          if (uniform) {
            out = (c == 2 && h.ndim == 2) ? 0.0f : step[c] * static_cast<float>(index[c]) + low[c];
          } else if (c < set.coords.size()) {
            // Irregular grids hold one value per node, rectilinear ones one per point of the axis.
            out = set.coords[c][static_cast<size_t>(irregular ? n : index[c])];
          }
        }
      }
    }
  }
  return xyz;
}

bool read_field_description(FieldPass& ctx, const std::string& dir, const std::string& text) {
  write_file(dir + "/grid.fld", text);
  ctx.param.in_dir = dir;
  ctx.param.field_file = "grid.fld";
  if (!ctx.reader.read_mesh(ctx.mesh, ctx.variables)) return false;
  // Sizes depend on the node and variable counts that read_mesh has just set, so this must follow
  // it.
  ctx.mesh.m_coords.assign(static_cast<size_t>(3 * ctx.mesh.m_nnodes), 0.0f);
  ctx.size_step_arrays();
  return true;
}
