/*
 * Builds AVS UCD data sets in memory and turns them into the bytes of binary files. The grid
 * makers share cube_grid, which lays out the lattice nodes and then has a cutting function append
 * the elements of each cube; ucd_tet_hex_mesh is a small irregular mesh written out by hand.
 * ucd_binary_bytes passes a fixture through one RecordSink in fixed order: header, geometry, node
 * data, element data. ucd_type_subset computes from a mesh the one that keeps a single cell type,
 * with the element data averaged onto its nodes.
 */
#include "ucd_binary_fixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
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
    // Shorter text is padded with zero bytes and longer text is cut; text that fills the width has
    // no terminator.
    std::string field(width, '\0');
    std::memcpy(&field[0], text.data(), std::min(width, text.size()));
    record(field.data(), width);
  }
  // A record built piece by piece: begin(), append()..., end(length).
  void begin() {
    // The leading marker is only reserved here, as the length is not known until end(). One start
    // position is kept, so records can not be nested.
    start_ = bytes_.size();
    if (markers_) bytes_.append(4, '\0');
  }
  void append(const void* data, size_t bytes) {
    bytes_.append(static_cast<const char*>(data), bytes);
  }
  // `length` must equal the bytes appended since begin(); it is not checked. With markers it is
  // stored before and after the data, so a single int32 takes 12 bytes: 4, the value, 4.
  void end(size_t length) {
    if (markers_) {
      const int32_t marker = static_cast<int32_t>(length);
      std::memcpy(&bytes_[start_], &marker, 4);
      append(&marker, 4);
    }
    // The offset lies behind the trailing marker, so cutting the bytes there leaves whole records
    // only.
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

// Values are stored entity by entity: 36 values with veclen 3 are 12 entities. A veclen of 0 gives
// 0 instead of a division by zero.
size_t entity_count(const UcdFixtureComponent& c) {
  return c.veclen > 0 ? c.values.size() / static_cast<size_t>(c.veclen) : 0;
}

void write_section(RecordSink& out, const UcdFixtureSection& section) {
  const int32_t ncomponents = static_cast<int32_t>(section.components.size());
  out.value(ncomponents);
  // An empty section is just its count of 0, with no datatype record.
  if (ncomponents == 0) return;
  out.value(section.datatype);
  // Types 1 and 2 hold a value for every entity and so describe a null value; the other types list
  // the ids that have values.
  const bool dense = section.datatype == 1 || section.datatype == 2;
  for (const UcdFixtureComponent& c : section.components) {
    // Name at 0, unit at 16, veclen at 32, null flag at 36 and null value at 40. The sparse types
    // stop after veclen, at 36 bytes.
    char description[44] = {};
    std::memcpy(description, c.name.data(), std::min<size_t>(16, c.name.size()));
    std::memcpy(description + 16, c.unit.data(), std::min<size_t>(16, c.unit.size()));
    std::memcpy(description + 32, &c.veclen, 4);
    std::memcpy(description + 36, &c.null_flag, 4);
    std::memcpy(description + 40, &c.null_data, 4);
    out.record(description, dense ? 44 : 36);
  }
  // The first component sets the count for all of them, so in a dense section every component must
  // cover the same number of entities.
  const size_t entities = entity_count(section.components[0]);
  if (section.datatype == 1) {
    // One record per entity with the values of all components side by side: components of veclen 1
    // and 3 give 4 floats, a record of 16 bytes.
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
    // One record per single value over all entities. The values have to be picked out with a
    // stride: value 1 of entity 2 at veclen 3 is at index 7.
    std::vector<float> kind(entities);
    for (const UcdFixtureComponent& c : section.components) {
      for (int32_t j = 0; j < c.veclen; ++j) {
        for (size_t e = 0; e < entities; ++e) kind[e] = c.values[e * c.veclen + j];
        out.array(kind);
      }
    }
  } else if (section.datatype == 3) {
    // Each component has its own count and ids, then one record per listed entity: at veclen 3,
    // the id and three floats in 16 bytes.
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
    // Any other datatype: the ids of a component form one record, followed by one record for each
    // of its veclen values.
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
  // Type 1 writes one record of id and x, y, z per node; any other value writes four arrays: ids,
  // all x, all y, all z.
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
  // The node ids of all elements run on without offsets, so where an element starts follows only
  // from the types before it.
  out.array(f.connectivity);
}

}  // namespace

std::string ucd_binary_bytes(const UcdFixture& f, const UcdLayout& layout,
                             std::vector<size_t>* record_ends) {
  RecordSink out(layout.markers, record_ends);
  // Only an estimate to save reallocations; the string still grows when data sections or markers
  // need more.
  out.reserve(200 + 24 * f.node_ids.size() + 13 * f.element_ids.size() + 4 * f.connectivity.size());
  out.text(f.keyword, 7);
  out.value(f.version);
  out.text(f.title, 70);
  out.value(f.step_no);
  out.value(f.step_time);
  // A data file goes straight from the step time to the data sections, so its geometry in the
  // fixture is ignored.
  if (!layout.data_file) write_geometry(out, f, layout);
  write_section(out, f.node_data);
  write_section(out, f.element_data);
  return out.take();
}

void save_ucd_binary(const std::string& path, const UcdFixture& fixture, const UcdLayout& layout) {
  const std::string bytes = ucd_binary_bytes(fixture, layout);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one check covers both opening
  // and writing.
  if (!file) throw std::runtime_error("can not write " + path);
}

namespace {

// The nodes of an (nx + 1) x (ny + 1) x (nz + 1) lattice of unit spacing,
// x fastest: ids 1..N.
void lattice_nodes(UcdFixture& f, int nx, int ny, int nz) {
  // Widened before multiplying, so the product is formed in 64 bits. The ids themselves are
  // 32-bit, which limits the size of a grid.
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
}

// Node ids of the corners of cube (i, j, k) by bits (x = 1, y = 2, z = 4).
void cube_corners(int64_t i, int64_t j, int64_t k, int nx, int ny, int32_t corner[8]) {
  // Nodes per row and rows per layer. In a 2 x 1 x 1 box these are 3 and 2, so cube (1, 0, 0) has
  // node 2 as corner 0 and node 12, the last one, as corner 7.
  const int64_t px = nx + 1, py = ny + 1;
  for (int b = 0; b < 8; ++b) {
    corner[b] = static_cast<int32_t>((i + (b & 1)) + px * ((j + ((b >> 1) & 1)) + py * (k + (b >> 2))) + 1);
  }
}

// Appends an element of `type` whose nodes are the cube corners `picks`.
template <size_t N>
void add_element(UcdFixture& f, int8_t type, const int32_t corner[8], const int (&picks)[N]) {
  // Ids count from 1 in the order of the calls, so the id of an element is its index plus 1.
  f.element_ids.push_back(static_cast<int32_t>(f.element_ids.size() + 1));
  f.materials.push_back(1);
  f.types.push_back(type);
  for (int b : picks) f.connectivity.push_back(corner[b]);
}

// An even cube has the tetrahedron of the corners 1, 2, 4, 7 in its middle,
// an odd cube that of 0, 3, 5, 6; the other four cut off one corner each.
// Mirrored pairs, so neighbouring cubes share their face diagonals.
const int kEvenTets[5][4] = {{1, 2, 4, 7}, {0, 1, 2, 4}, {3, 1, 2, 7}, {5, 1, 4, 7}, {6, 2, 4, 7}};
// In both tables the first row is the middle tetrahedron and each later row starts with the corner
// it cuts off, as 7 in {7, 3, 5, 6}.
const int kOddTets[5][4] = {{0, 3, 5, 6}, {1, 0, 3, 5}, {2, 0, 3, 6}, {4, 0, 5, 6}, {7, 3, 5, 6}};
// A hexahedron: the lower face around, then the upper one.
const int kHexahedron[8] = {0, 1, 3, 2, 4, 5, 7, 6};
// Two prisms cut along the diagonal 0-3: a lower triangle, then the upper one.
const int kPrisms[2][6] = {{0, 1, 3, 4, 5, 7}, {0, 3, 2, 4, 7, 6}};

void add_tetrahedra(UcdFixture& f, int64_t i, int64_t j, int64_t k, const int32_t corner[8]) {
  // A step along any axis flips the parity. Cube (0, 0, 0) cuts its far x face along corners 1-7,
  // and cube (1, 0, 0) cuts the same face along its corners 0-6, which are the same two nodes.
  for (const int(&tet)[4] : (i + j + k) % 2 == 0 ? kEvenTets : kOddTets) add_element(f, 4, corner, tet);
}

// Every cube is cut the same way: the upper diagonal 4-7 is the lower diagonal 0-3 of the cube
// above, so no parity is needed.
void add_prisms(UcdFixture& f, const int32_t corner[8]) {
  for (const int(&prism)[6] : kPrisms) add_element(f, 6, corner, prism);
}

// An nx * ny * nz box of unit cubes, each cube cut by `cut`(f, i, j, k, corners).
template <class Cut>
UcdFixture cube_grid(const char* title, int nx, int ny, int nz, Cut cut) {
  UcdFixture f;
  f.title = title;
  // The nodes come first and are shared by all cubes; `cut` only appends elements that refer to
  // them. Cubes are visited x fastest, which fixes the element order.
  lattice_nodes(f, nx, ny, nz);
  for (int64_t k = 0; k < nz; ++k) {
    for (int64_t j = 0; j < ny; ++j) {
      for (int64_t i = 0; i < nx; ++i) {
        int32_t corner[8];
        cube_corners(i, j, k, nx, ny, corner);
        cut(f, i, j, k, corner);
      }
    }
  }
  return f;
}

}  // namespace

// Five elements per cube: a 2 x 2 x 2 box has 27 nodes and 40 elements.
UcdFixture ucd_tetra_grid(int nx, int ny, int nz) {
  return cube_grid("tetrahedra grid", nx, ny, nz, add_tetrahedra);
}

// `p` and `e` receive zero-based indices, not the ids, which start at 1. The mesh is the same for
// every step; only the step number and the values change.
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

UcdFixture ucd_prism_grid(int nx, int ny, int nz) {
  return cube_grid("prism grid", nx, ny, nz, [](UcdFixture& f, int64_t, int64_t, int64_t, const int32_t corner[8]) {
    add_prisms(f, corner);
  });
}

UcdFixture ucd_hexa_grid(int nx, int ny, int nz) {
  return cube_grid("hexahedra grid", nx, ny, nz, [](UcdFixture& f, int64_t, int64_t, int64_t, const int32_t corner[8]) {
    add_element(f, 7, corner, kHexahedron);
  });
}

UcdFixture ucd_mixed_grid(int nx, int ny, int nz) {
  return cube_grid("mixed grid", nx, ny, nz,
                   [nz](UcdFixture& f, int64_t i, int64_t j, int64_t k, const int32_t corner[8]) {
                     // Thirds of the height in whole numbers: with nz = 4, layers 0 and 1 are
                     // tetrahedra, layer 2 hexahedra and layer 3 prisms. With nz = 1 there are
                     // only tetrahedra.
                     if (3 * k < nz) {
                       add_tetrahedra(f, i, j, k, corner);
                     } else if (3 * k < 2 * nz) {
                       add_element(f, 7, corner, kHexahedron);
                     } else {
                       add_prisms(f, corner);
                     }
                   });
}

// Twelve nodes and a tetrahedron, a hexahedron and a tetrahedron. The element ids start at 21, so
// a mix-up of id and index shows, and the first and last element share node 1.
UcdFixture ucd_tet_hex_mesh(int step) {
  UcdFixture f;
  f.title = "tet hex";
  f.step_no = step;
  f.step_time = 0.5f * step;
  UcdFixtureComponent p = fixture_component("p", 1, 0, 0);
  UcdFixtureComponent v = fixture_component("v", 3, 1, -9);
  for (int n = 1; n <= 12; ++n) {
    f.node_ids.push_back(n);
    f.coords.insert(f.coords.end(), {float(n), float(n * n), -float(n)});
    p.values.push_back(0.5f * n + 10.0f * step);
    // Node 5 carries the null value -9 in all three parts of the vector.
    for (int j = 0; j < 3; ++j) v.values.push_back(n == 5 ? -9.0f : n + 0.25f * j + step);
  }
  f.element_ids = {21, 22, 23};
  f.materials = {4, 5, 6};
  f.types = {4, 7, 4};
  // 4 + 8 + 4 node ids, matching the types 4, 7, 4.
  f.connectivity = {1, 6, 8, 10, 3, 5, 7, 9, 11, 2, 4, 12, 1, 2, 3, 4};
  f.node_data.components = {p, v};
  // The hexahedron in the middle has the null value -7 in every step.
  f.element_data.components = {with_values(fixture_component("s", 1, 1, -7), {1.0f + step, -7, 3.0f + step})};
  return f;
}

namespace {

// Nodes per AVS UCD cell type code.
const int kCellCorners[15] = {1, 2, 3, 4, 4, 5, 6, 8, 3, 6, 8, 10, 13, 15, 20};

}  // namespace

// Nodes used by a cell of type `code` are kept in mesh order and renumbered from 1. Node data is
// copied for them, and element data becomes node data by averaging over the cells around each
// node.
UcdFixture ucd_type_subset(const UcdFixture& mesh, int8_t code) {
  const size_t nnodes = mesh.node_ids.size();
  const size_t nelements = mesh.types.size();
  std::map<int32_t, size_t> position;  // node id -> node index
  for (size_t n = 0; n < nnodes; ++n) position.emplace(mesh.node_ids[n], n);
  std::vector<size_t> start(nelements + 1, 0);
  // Running offsets into the connectivity: types 4, 7, 4 give 0, 4, 12, 16.
  for (size_t e = 0; e < nelements; ++e) start[e + 1] = start[e] + kCellCorners[mesh.types[e]];
  // The elements at each node, once per corner, in element order.
  std::vector<std::vector<size_t>> at_node(nnodes);
  std::vector<bool> used(nnodes, false);
  for (size_t e = 0; e < nelements; ++e) {
    for (size_t c = start[e]; c < start[e + 1]; ++c) {
      // Connectivity holds ids, which need not be index plus 1, hence the lookup; an id that no
      // node has throws std::out_of_range.
      const size_t n = position.at(mesh.connectivity[c]);
      // Cells of every type are noted, not just those of `code`, because the averages below take
      // in all cells around a node.
      at_node[n].push_back(e);
      if (mesh.types[e] == code) used[n] = true;
    }
  }
  UcdFixture out;
  out.title = mesh.title;
  out.step_no = mesh.step_no;
  out.step_time = mesh.step_time;
  std::vector<int32_t> number(nnodes, 0);
  std::vector<size_t> nodes;
  for (size_t n = 0; n < nnodes; ++n) {
    if (!used[n]) continue;
    nodes.push_back(n);
    // New ids start at 1, and 0 stays for nodes left out. For type 7 in ucd_tet_hex_mesh, nodes 2,
    // 3, 4, 5, 7, 9, 11, 12 become 1 to 8, so its connectivity starts 2, 4, 5, 6.
    number[n] = static_cast<int32_t>(nodes.size());
    out.node_ids.push_back(number[n]);
    out.coords.insert(out.coords.end(), &mesh.coords[3 * n], &mesh.coords[3 * n] + 3);
  }
  for (size_t e = 0; e < nelements; ++e) {
    if (mesh.types[e] != code) continue;
    out.element_ids.push_back(static_cast<int32_t>(out.element_ids.size() + 1));
    out.materials.push_back(mesh.materials[e]);
    out.types.push_back(code);
    for (size_t c = start[e]; c < start[e + 1]; ++c)
      out.connectivity.push_back(number[position.at(mesh.connectivity[c])]);
  }
  for (const UcdFixtureComponent& c : mesh.node_data.components) {
    UcdFixtureComponent copy = c;
    copy.values.clear();
    for (size_t n : nodes) copy.values.insert(copy.values.end(), &c.values[n * c.veclen], &c.values[(n + 1) * c.veclen]);
    out.node_data.components.push_back(copy);
  }
  for (const UcdFixtureComponent& c : mesh.element_data.components) {
    UcdFixtureComponent averaged = c;
    averaged.values.clear();
    for (size_t n : nodes) {
      for (int32_t j = 0; j < c.veclen; ++j) {
        double sum = 0;
        int count = 0;
        for (size_t e : at_node[n]) {
          const float value = c.values[e * c.veclen + j];
          // Null values are left out of the average, but only when the component has its null flag
          // set; otherwise that number counts like any other.
          if (c.null_flag != 0 && value == c.null_data) continue;
          sum += value;
          ++count;
        }
        // With the values 1, -7, 3 of ucd_tet_hex_mesh at step 0 and type 4, node 1 gets (1 + 3) /
        // 2 = 2 and node 2 gets 3, as the -7 is skipped. With type 7, node 5 touches only the null
        // cell and stays -7.
        averaged.values.push_back(count == 0 ? c.null_data : static_cast<float>(sum / count));
      }
    }
    // Averaged components follow the copied node components, and the element section of the result
    // stays empty.
    out.node_data.components.push_back(averaged);
  }
  return out;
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

// Takes and returns the component by value, so it can wrap fixture_component in one expression.
// The caller supplies veclen values per entity, entity by entity.
UcdFixtureComponent with_values(UcdFixtureComponent c, std::vector<float> values) {
  c.values = std::move(values);
  return c;
}
