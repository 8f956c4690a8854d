// A small writer of AVS UCD binary files for tests and benchmarks. It knows
// the file layout on its own and shares no code with the filter, so a fault
// in the filter's reader cannot hide in both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One node or element component of one step.
struct UcdFixtureComponent {
  std::string name;  // written as 16 bytes, zero-padded (longer names are cut)
  std::string unit;
  int32_t veclen = 1;
  int32_t null_flag = 0;  // written for datatypes 1 and 2 only
  float null_data = 0;
  // Datatypes 1 and 2: veclen values per node (element), node after node.
  // Datatypes 3 and 4: veclen values per entry of `ids`, entry after entry.
  std::vector<float> values;
  std::vector<int32_t> ids;  // datatypes 3 and 4: the node positions / element ids listed
};

// A component of unit "u" without values.
UcdFixtureComponent fixture_component(const std::string& name, int32_t veclen, int32_t null_flag,
                                      float null_data);
UcdFixtureComponent with_values(UcdFixtureComponent c, std::vector<float> values);

struct UcdFixtureSection {
  int32_t datatype = 1;
  std::vector<UcdFixtureComponent> components;  // none: the section is a count of 0
};

// The data set of one step file.
struct UcdFixture {
  std::string keyword = "AVS UCD";
  float version = 1.0f;
  std::string title;  // written as 70 bytes, zero-padded
  int32_t step_no = 0;
  float step_time = 0;
  std::vector<int32_t> node_ids;
  std::vector<float> coords;  // x, y, z per node
  std::vector<int32_t> element_ids;
  std::vector<int32_t> materials;
  std::vector<int8_t> types;
  std::vector<int32_t> connectivity;  // node ids, element after element
  UcdFixtureSection node_data;
  UcdFixtureSection element_data;
};

struct UcdLayout {
  bool markers = false;    // 4-byte length markers around every record
  int32_t desc_type = 1;   // 1: one record per node; otherwise ids, x, y, z arrays
  bool data_file = false;  // header and data sections only, no geometry
};

// The bytes of the file. `record_ends`, when given, receives the offset
// just after every logical record (markers included), in file order.
std::string ucd_binary_bytes(const UcdFixture& fixture, const UcdLayout& layout,
                             std::vector<size_t>* record_ends = nullptr);
void save_ucd_binary(const std::string& path, const UcdFixture& fixture, const UcdLayout& layout);

// A box of nx * ny * nz unit cubes, each cut into 5 tetrahedra (in mirrored
// pairs so neighbouring cubes share their face diagonals): node ids 1..N,
// element ids 1..E, material 1, no components.
UcdFixture ucd_tetra_grid(int nx, int ny, int nz);
// The same box of cubes, each one hexahedron.
UcdFixture ucd_hexa_grid(int nx, int ny, int nz);

// ucd_tetra_grid as step `step` of a data set with the node variable p and
// the element variable e, their values p(node index, step) and
// e(element index, step).
UcdFixture ucd_tetra_grid_step(int nx, int ny, int nz, int step, float (*p)(size_t node, int step),
                               float (*e)(size_t element, int step));

// The same box with every cube cut into 2 prisms.
UcdFixture ucd_prism_grid(int nx, int ny, int nz);

// The same box with three element types: the cubes of the lower third of
// the layers cut into 5 tetrahedra each, those of the middle third
// hexahedra, those above cut into 2 prisms each.
UcdFixture ucd_mixed_grid(int nx, int ny, int nz);

// Tetrahedron, hexahedron, tetrahedron (ids 21, 22, 23, materials 4, 5, 6)
// on 12 nodes, nodes 1..12 at (n, n*n, -n); the hexahedron has the corners 3 5 7
// 9 11 2 4 12. Step `step`: node scalar p = n/2 + 10*step, node vector v
// (null flag 1, null -9, null at node 5) = n + j/4 + step, element scalar s
// (null flag 1, null -7) = 1 + step, null, 3 + step; title "tet hex", step
// time step/2.
UcdFixture ucd_tet_hex_mesh(int step);

// The data set of the elements of type `code` alone, as the element-type
// split writes it, worked out here the plain way: those elements in file
// order with ids 1..E, the nodes they use in ascending order with ids 1..n,
// and every component as node data of datatype 1 (the mesh's sections must
// be of datatype 1 or 2), an element component's value at a node being the
// mean over every element of any type that has the node as a corner, in
// double precision, a null value left out when the component's null flag
// is set. Title, step number and time are those of `mesh`.
UcdFixture ucd_type_subset(const UcdFixture& mesh, int8_t code);
