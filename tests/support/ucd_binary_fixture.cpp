#include "ucd_binary_fixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Appends records, with or without markers, noting where each one ends.
class RecordSink {
 public:
  RecordSink(bool markers, std::vector<size_t>* ends) : markers_(markers), ends_(ends) {}

  void record(const void* data, size_t bytes) {
    begin();
    append(data, bytes);
    end(bytes);
  }
  template <class T>
  void value(const T& v) {
    record(&v, sizeof v);
  }
  template <class T>
  void array(const std::vector<T>& values) {
    record(values.data(), values.size() * sizeof(T));
  }
  void text(const std::string& text, size_t width) {
    std::string field(width, '\0');
    std::memcpy(&field[0], text.data(), std::min(width, text.size()));
    record(field.data(), width);
  }
  // A record built piece by piece: begin(), append()..., end(length).
  void begin() {
    start_ = bytes_.size();
    if (markers_) bytes_.append(4, '\0');
  }
  void append(const void* data, size_t bytes) {
    bytes_.append(static_cast<const char*>(data), bytes);
  }
  void end(size_t length) {
    if (markers_) {
      const int32_t marker = static_cast<int32_t>(length);
      std::memcpy(&bytes_[start_], &marker, 4);
      append(&marker, 4);
    }
    if (ends_ != nullptr) ends_->push_back(bytes_.size());
  }
  void reserve(size_t bytes) { bytes_.reserve(bytes); }
  std::string take() { return std::move(bytes_); }

 private:
  bool markers_;
  std::vector<size_t>* ends_;
  std::string bytes_;
  size_t start_ = 0;
};

size_t entity_count(const UcdFixtureComponent& c) {
  return c.veclen > 0 ? c.values.size() / static_cast<size_t>(c.veclen) : 0;
}

void write_section(RecordSink& out, const UcdFixtureSection& section) {
  const int32_t ncomponents = static_cast<int32_t>(section.components.size());
  out.value(ncomponents);
  if (ncomponents == 0) return;
  out.value(section.datatype);
  const bool dense = section.datatype == 1 || section.datatype == 2;
  for (const UcdFixtureComponent& c : section.components) {
    char description[44] = {};
    std::memcpy(description, c.name.data(), std::min<size_t>(16, c.name.size()));
    std::memcpy(description + 16, c.unit.data(), std::min<size_t>(16, c.unit.size()));
    std::memcpy(description + 32, &c.veclen, 4);
    std::memcpy(description + 36, &c.null_flag, 4);
    std::memcpy(description + 40, &c.null_data, 4);
    out.record(description, dense ? 44 : 36);
  }
  const size_t entities = entity_count(section.components[0]);
  if (section.datatype == 1) {
    size_t kinds = 0;
    for (const UcdFixtureComponent& c : section.components) kinds += c.veclen;
    for (size_t e = 0; e < entities; ++e) {
      out.begin();
      for (const UcdFixtureComponent& c : section.components) {
        out.append(&c.values[e * c.veclen], 4 * static_cast<size_t>(c.veclen));
      }
      out.end(4 * kinds);
    }
  } else if (section.datatype == 2) {
    std::vector<float> kind(entities);
    for (const UcdFixtureComponent& c : section.components) {
      for (int32_t j = 0; j < c.veclen; ++j) {
        for (size_t e = 0; e < entities; ++e) kind[e] = c.values[e * c.veclen + j];
        out.array(kind);
      }
    }
  } else if (section.datatype == 3) {
    for (const UcdFixtureComponent& c : section.components) {
      out.value(static_cast<int32_t>(c.ids.size()));
      for (size_t i = 0; i < c.ids.size(); ++i) {
        out.begin();
        out.append(&c.ids[i], 4);
        out.append(&c.values[i * c.veclen], 4 * static_cast<size_t>(c.veclen));
        out.end(4 + 4 * static_cast<size_t>(c.veclen));
      }
    }
  } else {
    for (const UcdFixtureComponent& c : section.components) {
      out.value(static_cast<int32_t>(c.ids.size()));
      out.array(c.ids);
      std::vector<float> element(c.ids.size());
      for (int32_t j = 0; j < c.veclen; ++j) {
        for (size_t i = 0; i < c.ids.size(); ++i) element[i] = c.values[i * c.veclen + j];
        out.array(element);
      }
    }
  }
}

void write_geometry(RecordSink& out, const UcdFixture& f, const UcdLayout& layout) {
  const int32_t nnodes = static_cast<int32_t>(f.node_ids.size());
  out.value(nnodes);
  out.value(layout.desc_type);
  if (layout.desc_type == 1) {
    for (int32_t i = 0; i < nnodes; ++i) {
      out.begin();
      out.append(&f.node_ids[i], 4);
      out.append(&f.coords[3 * i], 12);
      out.end(16);
    }
  } else {
    out.array(f.node_ids);
    std::vector<float> axis(nnodes);
    for (int a = 0; a < 3; ++a) {
      for (int32_t i = 0; i < nnodes; ++i) axis[i] = f.coords[3 * i + a];
      out.array(axis);
    }
  }
  out.value(static_cast<int32_t>(f.element_ids.size()));
  out.array(f.element_ids);
  out.array(f.materials);
  out.array(f.types);
  out.array(f.connectivity);
}

}  // namespace

std::string ucd_binary_bytes(const UcdFixture& f, const UcdLayout& layout,
                             std::vector<size_t>* record_ends) {
  RecordSink out(layout.markers, record_ends);
  out.reserve(200 + 24 * f.node_ids.size() + 13 * f.element_ids.size() + 4 * f.connectivity.size());
  out.text(f.keyword, 7);
  out.value(f.version);
  out.text(f.title, 70);
  out.value(f.step_no);
  out.value(f.step_time);
  if (!layout.data_file) write_geometry(out, f, layout);
  write_section(out, f.node_data);
  write_section(out, f.element_data);
  return out.take();
}

void save_ucd_binary(const std::string& path, const UcdFixture& fixture, const UcdLayout& layout) {
  const std::string bytes = ucd_binary_bytes(fixture, layout);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("can not write " + path);
}

namespace {

// The nodes of an nx x ny x nz box of unit cubes, x fastest, ids from 1.
UcdFixture grid_nodes(int nx, int ny, int nz, const char* title) {
  UcdFixture f;
  f.title = title;
  const int64_t nnodes = int64_t{nx + 1} * (ny + 1) * (nz + 1);
  f.node_ids.resize(nnodes);
  f.coords.resize(3 * nnodes);
  for (int64_t k = 0, n = 0; k <= nz; ++k) {
    for (int64_t j = 0; j <= ny; ++j) {
      for (int64_t i = 0; i <= nx; ++i, ++n) {
        f.node_ids[n] = static_cast<int32_t>(n + 1);
        f.coords[3 * n] = static_cast<float>(i);
        f.coords[3 * n + 1] = static_cast<float>(j);
        f.coords[3 * n + 2] = static_cast<float>(k);
      }
    }
  }
  return f;
}

// Calls cube(i, j, k, corner) for every cube, its corner ids by bits
// (x = 1, y = 2, z = 4).
template <class Cube>
void for_each_cube(int nx, int ny, int nz, Cube cube) {
  const int64_t px = nx + 1, py = ny + 1;
  for (int64_t k = 0; k < nz; ++k) {
    for (int64_t j = 0; j < ny; ++j) {
      for (int64_t i = 0; i < nx; ++i) {
        int32_t corner[8];
        for (int b = 0; b < 8; ++b) {
          corner[b] = static_cast<int32_t>((i + (b & 1)) +
                                           px * ((j + ((b >> 1) & 1)) + py * (k + (b >> 2))) + 1);
        }
        cube(i, j, k, corner);
      }
    }
  }
}

void set_elements(UcdFixture& f, int64_t nelements, int32_t type, int corners) {
  f.element_ids.resize(nelements);
  for (int64_t e = 0; e < nelements; ++e) f.element_ids[e] = static_cast<int32_t>(e + 1);
  f.materials.assign(nelements, 1);
  f.types.assign(nelements, type);
  f.connectivity.resize(corners * nelements);
}

}  // namespace

UcdFixture ucd_tetra_grid(int nx, int ny, int nz) {
  UcdFixture f = grid_nodes(nx, ny, nz, "tetrahedra grid");
  // An even cube has the tetrahedron of the corners 1, 2, 4, 7 in its
  // middle, an odd cube that of 0, 3, 5, 6; the other four cut off one
  // corner each.
  static const int kEven[5][4] = {
      {1, 2, 4, 7}, {0, 1, 2, 4}, {3, 1, 2, 7}, {5, 1, 4, 7}, {6, 2, 4, 7}};
  static const int kOdd[5][4] = {
      {0, 3, 5, 6}, {1, 0, 3, 5}, {2, 0, 3, 6}, {4, 0, 5, 6}, {7, 3, 5, 6}};
  set_elements(f, 5LL * nx * ny * nz, 4, 4);
  int64_t e = 0;
  for_each_cube(nx, ny, nz, [&](int64_t i, int64_t j, int64_t k, const int32_t* corner) {
    const int(*tets)[4] = (i + j + k) % 2 == 0 ? kEven : kOdd;
    for (int t = 0; t < 5; ++t, ++e) {
      for (int v = 0; v < 4; ++v) f.connectivity[4 * e + v] = corner[tets[t][v]];
    }
  });
  return f;
}

UcdFixture ucd_hexa_grid(int nx, int ny, int nz) {
  UcdFixture f = grid_nodes(nx, ny, nz, "hexahedra grid");
  // AVS corner order: the bottom face counter-clockwise, then the top one.
  static const int kOrder[8] = {0, 1, 3, 2, 4, 5, 7, 6};
  set_elements(f, int64_t{nx} * ny * nz, 7, 8);
  int64_t e = 0;
  for_each_cube(nx, ny, nz, [&](int64_t, int64_t, int64_t, const int32_t* corner) {
    for (int v = 0; v < 8; ++v) f.connectivity[8 * e + v] = corner[kOrder[v]];
    ++e;
  });
  return f;
}

UcdFixtureComponent fixture_component(const std::string& name, int32_t veclen, int32_t null_flag,
                                      float null_data) {
  UcdFixtureComponent c;
  c.name = name;
  c.unit = "u";
  c.veclen = veclen;
  c.null_flag = null_flag;
  c.null_data = null_data;
  return c;
}

UcdFixtureComponent with_values(UcdFixtureComponent c, std::vector<float> values) {
  c.values = std::move(values);
  return c;
}

UcdFixture ucd_tetra_grid_step(int nx, int ny, int nz, int step, float (*p)(size_t node, int step),
                               float (*e)(size_t element, int step)) {
  UcdFixture f = ucd_tetra_grid(nx, ny, nz);
  f.step_no = step;
  UcdFixtureComponent node_values{"p", "", 1, 0, 0, {}, {}};
  for (size_t n = 0; n < f.node_ids.size(); ++n) node_values.values.push_back(p(n, step));
  f.node_data.components = {node_values};
  UcdFixtureComponent element_values{"e", "", 1, 0, 0, {}, {}};
  for (size_t i = 0; i < f.element_ids.size(); ++i) element_values.values.push_back(e(i, step));
  f.element_data.components = {element_values};
  return f;
}
