/*
 * Tests the node sets of the sub-volumes, the steps before and around them, and the lists of
 * elements at each node. The main tests decompose random meshes twice, once with the library and
 * once with the simple code around Plain, and demand equal arrays. The order is fixed: box and
 * tree, distribution, sizing of the node lists, then counting, since each step reads what the one
 * before left in the records. Smaller tests check worked examples by hand, and a parameterized
 * group checks the error logs of refused calls.
 */
#include "decompose/node_sets.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "decompose/distribution.h"
#include "mesh/connectivity.h"
#include "mesh/incidence.h"
#include "decompose/octree.h"
#include "pass_records.h"
#include "reader_test.h"
#include "test_support.h"

using namespace morv;

namespace {

// Row k tells which half child k takes on x, y and z, with 1 for the upper. The order is not
// binary: child 5 is (1, 1, 1) and child 7 is (0, 0, 1).
const int kOctant[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                           {0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1}};

// ---------------------------------------------------------------------------
// The decomposition done the plain way, as a yardstick: each element
// located by a walk down the tree (single-type meshes through the node
// cache), lists filled by a second pass, and each sub-volume's node set
// found by marking its nodes and scanning all mesh nodes.

struct Plain {
  // Holds the tree node of the leaf, not the sub-volume number; the two differ by the number of
  // inner nodes.
  std::vector<int32_t> elem_leaf;
  std::vector<int32_t> elems_per_subvolume;
  std::vector<std::vector<int32_t>> lists;
  // The node number, from 1, of each cell's first corner. Empty for unstructured meshes.
  std::vector<int32_t> cell_origin;
  std::vector<int32_t> nodes_per_subvolume;
  std::vector<int32_t> conns_per_subvolume;
  // Mesh nodes counted from 0, one sub-volume after another; a node shared by two sub-volumes
  // appears in both.
  std::vector<int32_t> subvolume_nodes;
  // The local number, from 1, of the node at the same position of subvolume_nodes. It starts again
  // at 1 in each sub-volume.
  std::vector<int32_t> subvolume_trans;
  std::vector<int32_t> subvolume_elems;
  // The length of the two node lists, which may exceed rank_nodes, the entries in use.
  int64_t prov_len = 0;
  int64_t rank_nodes = 0;
  int64_t rank_elems = 0;
};

// Walks from the root to a leaf, one level per turn, and returns the leaf's tree node. It notes
// the way in node_leaf, whose entry ends as the leaf. At depth 0 the loop does not run and the
// root is returned.
int32_t plain_locate(const PassRecords& ctx, int64_t node, std::vector<int32_t>& node_leaf) {
  const float* p = &ctx.mesh.m_coords[3 * node];
  int32_t at = 0;
  for (int64_t d = 0; d < ctx.dec.n_layer; ++d) {
    const tree_node& t = ctx.dec.m_octree[at];
    int upper[3];
    // The comparison is strict, so a point on the dividing plane belongs to the lower half.
    for (int a = 0; a < 3; ++a) upper[a] = p[a] > octree_mid(t.min[a], t.max[a]);
    for (int k = 0; k < 8; ++k) {
      if (kOctant[k][0] == upper[0] && kOctant[k][1] == upper[1] && kOctant[k][2] == upper[2]) {
        // t still refers to the parent and the rows of kOctant all differ, so changing `at` here
        // can't cause a second match.
        at = t.child[k];
      }
    }
    node_leaf[node] = at;
  }
  return at;
}

bool structured(const PassRecords& ctx) { return ctx.mesh.struct_grid; }
bool flat(const PassRecords& ctx) { return ctx.mesh.grid.ndim == 2; }

// Cells (e, first corner node) in ascending cell order: k outer, j, i inner.
void for_each_cell(const PassRecords& ctx, const std::function<void(int64_t, int64_t)>& visit) {
  // A flat grid has one layer of nodes; taking d3 as 2 lets the k loop run exactly once.
  const int64_t d1 = ctx.mesh.grid.dim1, d2 = ctx.mesh.grid.dim2, d3 = flat(ctx) ? 2 : ctx.mesh.grid.dim3;
  int64_t e = 0;
  for (int64_t k = 0; k < d3 - 1; ++k) {
    for (int64_t j = 0; j < d2 - 1; ++j) {
      // The last node of each row and column starts no cell. On a 3 x 3 x 3 grid, cell 2 is (0, 1,
      // 0) and starts at node index 3.
      for (int64_t i = 0; i < d1 - 1; ++i) visit(e++, i + d1 * j + d1 * d2 * k);
    }
  }
}

bool plain_distribution(const PassRecords& ctx, Plain& plain) {
  const int64_t volumes = ctx.dec.m_nvolumes;
  // Leaves occupy the end of the tree, so subtracting this turns a leaf into its sub-volume
  // number.
  const int64_t first_leaf = ctx.dec.m_octree_nodes - volumes;
  std::vector<int32_t> node_leaf(ctx.mesh.m_nnodes, 0);
  plain.elem_leaf.assign(ctx.mesh.m_nelements, 0);
  plain.elems_per_subvolume.assign(volumes, 0);
  plain.cell_origin.assign(structured(ctx) ? ctx.mesh.m_nelements : 0, 0);
  // pass 1 counts, pass 2 fills
  for (int pass = 1; pass <= 2; ++pass) {
    // Starts at zero in each pass; in pass 2 it is the next free position of each list.
    std::vector<int32_t> filled(volumes, 0);
    auto place = [&](int64_t e, int32_t leaf) {
      const int64_t s = leaf - first_leaf;
      if (pass == 1) {
        plain.elem_leaf[e] = leaf;
        ++plain.elems_per_subvolume[s];
      } else {
        // Elements arrive in ascending order in all three branches, so each list is ascending too.
        plain.lists[s][filled[s]++] = static_cast<int32_t>(e);
      }
    };
    if (structured(ctx)) {
      for_each_cell(ctx, [&](int64_t e, int64_t node) {
        if (pass == 1) plain.cell_origin[e] = static_cast<int32_t>(node + 1);
        place(e, plain_locate(ctx, node, node_leaf));
      });
    } else if (ctx.mesh.mult_element_type) {
      int64_t offset = 0;
      for (int64_t e = 0; e < ctx.mesh.m_nelements; ++e) {
        const int64_t node = ctx.mesh.m_connections[offset] - 1;
        node_leaf[node] = 0;
        place(e, plain_locate(ctx, node, node_leaf));
        // Element lengths differ, so the start of the next element is known only after adding this
        // one's node count.
        offset += kUcdNodeCounts[ctx.mesh.m_elemtypes[e]];
      }
    } else {
      for (int64_t e = 0; e < ctx.mesh.m_nelements; ++e) {
        const int64_t node = ctx.mesh.m_connections[e * ctx.mesh.m_elemcoms] - 1;
        // 0 means not located yet. The root is tree node 0, which is a leaf only at depth 0, and
        // there the repeated walk costs nothing and gives 0 again.
        place(e, node_leaf[node] != 0 ? node_leaf[node] : plain_locate(ctx, node, node_leaf));
      }
    }
    if (pass == 1) {
      int64_t sum = 0;
      // Pass 2 writes by index, so the lists must have their final lengths before it starts.
      plain.lists.assign(volumes, {});
      for (int64_t s = 0; s < volumes; ++s) {
        plain.lists[s].resize(plain.elems_per_subvolume[s]);
        sum += plain.elems_per_subvolume[s];
      }
      // Each element must have been counted in exactly one sub-volume.
      if (sum != ctx.mesh.m_nelements) return false;
    }
  }
  return true;
}

// Finds the nodes of sub-volume s and writes them at node_offset, its elements at elem_offset.
// `flag` has one entry per mesh node, must be all zero on entry and is all zero again on return,
// so one array serves every sub-volume.
void plain_count_in_subvolume(const PassRecords& ctx, Plain& plain, std::vector<uint8_t>& flag,
                              int64_t s, int64_t node_offset, int64_t elem_offset) {
  int64_t nelems = 0, nnodes = 0, nconns = 0;
  auto mark = [&](int64_t node) {
    // A node used by several elements, or twice by one, counts once.
    if (flag[node] == 0) {
      flag[node] = 1;
      ++nnodes;
    }
  };
  const int32_t leaf = static_cast<int32_t>(s + ctx.dec.m_octree_nodes - ctx.dec.m_nvolumes);
  if (ctx.mesh.mult_element_type) {
    int64_t offset = 0;
    for (int64_t e = 0; e < ctx.mesh.m_nelements; ++e) {
      const int32_t count = kUcdNodeCounts[ctx.mesh.m_elemtypes[e]];
      // Mixed meshes are scanned in full for each sub-volume, comparing leaves, because the
      // running offset has to pass over the foreign elements as well.
      if (plain.elem_leaf[e] == leaf) {
        ++nelems;
        for (int32_t j = 0; j < count; ++j) mark(ctx.mesh.m_connections[offset + j] - 1);
        nconns += count;
      }
      offset += count;
    }
    // The element list is written for mixed meshes too: the geometry
    // writers read it for every mesh.
    for (int64_t i = 0; i < nelems; ++i) plain.subvolume_elems[elem_offset + i] = plain.lists[s][i];
  } else {
    const int64_t c = plain.elems_per_subvolume[s];
    // Steps from a node to its neighbor in y and in z.
    const int64_t d1 = ctx.mesh.grid.dim1, plane = ctx.mesh.grid.dim1 * ctx.mesh.grid.dim2;
    for (int64_t i = 0; i < c; ++i) {
      const int64_t e = plain.lists[s][i];
      plain.subvolume_elems[elem_offset + i] = static_cast<int32_t>(e);
      if (structured(ctx)) {
        const int64_t b = plain.cell_origin[e] - 1;
        // Marks the four corners of the lower face, then those of the upper; a flat cell has only
        // the first. With d1 = 3 and 6 nodes a layer, cell 0 marks 0, 1, 4, 3 and 6, 7, 10, 9.
        for (int64_t layer = 0; layer < (flat(ctx) ? 1 : 2); ++layer) {
          mark(b + layer * plane);
          mark(b + 1 + layer * plane);
          mark(b + 1 + d1 + layer * plane);
          mark(b + d1 + layer * plane);
        }
      } else {
        for (int32_t j = 0; j < ctx.mesh.m_elemcoms; ++j) mark(ctx.mesh.m_connections[e * ctx.mesh.m_elemcoms + j] - 1);
      }
    }
    nelems = c;
    // Connectivity entries count every corner, shared or not: two hexahedra give 16, even if they
    // have only 12 nodes between them.
    nconns = c * (structured(ctx) ? (flat(ctx) ? 4 : 8) : ctx.mesh.m_elemcoms);
  }
  // The lists grow to exactly the length needed and never shrink, so a start length that suffices
  // is kept. The comparison with the library includes this length.
  if (node_offset + nnodes > plain.prov_len) {
    plain.subvolume_nodes.resize(node_offset + nnodes);
    plain.subvolume_trans.resize(node_offset + nnodes);
    plain.prov_len = node_offset + nnodes;
  }
  int64_t i = 0;
  // Scanning the mesh nodes upwards puts the set in ascending order, which fixes the local
  // numbers: nodes 1, 4, 6, 8 become 1, 2, 3, 4.
  for (int64_t r = 0; r < ctx.mesh.m_nnodes; ++r) {
    if (flag[r] != 0) {
      plain.subvolume_nodes[node_offset + i] = static_cast<int32_t>(r);
      plain.subvolume_trans[node_offset + i] = static_cast<int32_t>(i + 1);
      ++i;
      // Clearing while scanning leaves the flags ready for the next sub-volume.
      flag[r] = 0;
    }
  }
  plain.elems_per_subvolume[s] = static_cast<int32_t>(nelems);
  plain.nodes_per_subvolume[s] = static_cast<int32_t>(nnodes);
  plain.conns_per_subvolume[s] = static_cast<int32_t>(nconns);
}

// Needs the lists and counts of plain_distribution. Sub-volumes are handled in ascending order,
// since the position of each one's nodes depends on the totals of those before it.
void plain_node_sets(const PassRecords& ctx, Plain& plain, int64_t prov_len) {
  const int64_t volumes = ctx.dec.m_nvolumes;
  plain.prov_len = prov_len;
  plain.subvolume_nodes.assign(prov_len, 0);
  plain.subvolume_trans.assign(prov_len, 0);
  int64_t prov_len_e = 0;
  // The distribution already gives the exact element total, so the element list never has to grow,
  // unlike the node lists.
  for (int32_t c : plain.elems_per_subvolume) prov_len_e += c;
  plain.subvolume_elems.assign(prov_len_e, 0);
  plain.nodes_per_subvolume.assign(volumes, 0);
  plain.conns_per_subvolume.assign(volumes, 0);
  std::vector<uint8_t> flag(ctx.mesh.m_nnodes, 0);
  for (int64_t s = 0; s < volumes; ++s) {
    // The totals before the addition are this sub-volume's offsets.
    plain_count_in_subvolume(ctx, plain, flag, s, plain.rank_nodes, plain.rank_elems);
    plain.rank_nodes += plain.nodes_per_subvolume[s];
    plain.rank_elems += plain.elems_per_subvolume[s];
  }
}

// ---------------------------------------------------------------------------
// What the driver sets up around the decomposition.

void set_box(PassRecords& ctx) {
  // Node 0 gives the starting bounds, so the mesh must have at least one node.
  for (int a = 0; a < 3; ++a) {
    ctx.mesh.m_min[a] = ctx.mesh.m_max[a] = ctx.mesh.m_coords[a];
    for (int64_t n = 1; n < ctx.mesh.m_nnodes; ++n) {
      ctx.mesh.m_min[a] = std::min(ctx.mesh.m_min[a], ctx.mesh.m_coords[3 * n + a]);
      ctx.mesh.m_max[a] = std::max(ctx.mesh.m_max[a], ctx.mesh.m_coords[3 * n + a]);
    }
  }
}

void prepare_distribution(PassRecords& ctx, int64_t depth) {
  // The tree is cut from the box, so the box has to be found first.
  set_box(ctx);
  ctx.dec.n_layer = depth;
  ctx.dec.m_nvolumes = 1 << (3 * depth);
  ASSERT_TRUE(create_tree_struct(depth, ctx.mesh.m_min, ctx.mesh.m_max, ctx.dec.m_octree_nodes, ctx.dec.m_octree));
  ctx.dec.m_elem_leaf.assign(ctx.mesh.m_nelements, 0);
  ctx.dec.m_elems_per_subvolume.assign(ctx.dec.m_nvolumes, 0);
  if (structured(ctx)) ctx.dec.m_cell_origin.assign(ctx.mesh.m_nelements, 0);
  // Only in a mixed mesh do the element starts have to be stored; elsewhere they are multiples of
  // one length.
  if (ctx.mesh.mult_element_type) {
    ASSERT_TRUE(build_conn_offsets(ctx.mesh));
  }
}

bool distribute(PassRecords& ctx) {
  return structured(ctx) ? distribution_structure(ctx.mesh, ctx.dec) : distribution_unstructure(ctx.mesh, ctx.dec);
}

// Sizes the arrays that count_in_subvolumes fills. The element list gets the sum of the
// distributed counts, so this belongs after distribute; called earlier, it finds counts of 0 and
// leaves that list empty.
void prepare_node_sets(PassRecords& ctx, int64_t prov_len) {
  ctx.dec.m_conns_per_subvolume.assign(ctx.dec.m_nvolumes, 0);
  ctx.dec.m_nodes_per_subvolume.assign(ctx.dec.m_nvolumes, 0);
  ctx.dec.prov_len = prov_len;
  ctx.dec.m_subvolume_nodes.assign(prov_len, 0);
  ctx.dec.m_subvolume_trans.assign(prov_len, 0);
  ctx.dec.prov_len_e = 0;
  for (int32_t c : ctx.dec.m_elems_per_subvolume) ctx.dec.prov_len_e += c;
  ctx.dec.m_subvolume_elems.assign(ctx.dec.prov_len_e, 0);
  ctx.nodes_trans.assign(ctx.mesh.m_nnodes, 0);
}

// Runs distribution and node sets as the driver does.
void decompose(PassRecords& ctx, int64_t depth, int64_t& rank_nodes, int64_t& rank_elems) {
  // A fatal failure inside this call ends only prepare_distribution, not decompose.
  prepare_distribution(ctx, depth);
  ASSERT_TRUE(distribute(ctx));
  prepare_node_sets(ctx, ctx.mesh.m_nnodes);
  ASSERT_TRUE(count_in_subvolumes(ctx.mesh, ctx.dec, rank_nodes, rank_elems));
}

// ---------------------------------------------------------------------------
// Meshes.

// Coordinates on a half-unit lattice over [0, 8] hit the dividing planes of
// every depth up to 4; a share of them is jittered off the lattice.
void random_nodes(PassRecords& ctx, int64_t count, std::mt19937& random) {
  std::uniform_int_distribution<int> lattice(0, 16);
  std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
  ctx.mesh.m_nnodes = count;
  ctx.mesh.m_coords.resize(3 * count);
  // About every third coordinate is jittered. It may then leave [0, 8] by up to 0.3, which is fine
  // because set_box measures the nodes afterwards.
  for (float& c : ctx.mesh.m_coords) c = lattice(random) * 0.5f + (random() % 3 == 0 ? jitter(random) : 0);
}

void random_single_type(PassRecords& ctx, std::mt19937& random, int64_t nodes, int64_t elements,
                        int8_t type) {
  random_nodes(ctx, nodes, random);
  ctx.mesh.m_element_type = type;
  ctx.mesh.m_elemcoms = kUcdNodeCounts[type];
  ctx.mesh.m_nelements = elements;
  ctx.mesh.m_connectsize = elements * ctx.mesh.m_elemcoms;
  std::uniform_int_distribution<int32_t> any_node(1, static_cast<int32_t>(nodes));
  ctx.mesh.m_connections.resize(ctx.mesh.m_connectsize);
  // Nodes are drawn independently, so an element may name the same node twice and some nodes may
  // stay unused. Both must come out right in the node sets.
  for (int32_t& c : ctx.mesh.m_connections) c = any_node(random);
  ctx.mesh.m_elemtypes.assign(elements, type);
}

void random_mixed(PassRecords& ctx, std::mt19937& random, int64_t nodes, int64_t elements) {
  const int8_t types[] = {kLine, kTriangle, kQuadrilateral, kTetrahedron, kPyramid, kPrism,
                          kHexahedron, kTriangle2, kTetrahedron2, kHexahedron2};
  random_nodes(ctx, nodes, random);
  ctx.mesh.mult_element_type = true;
  ctx.mesh.m_nelements = elements;
  std::uniform_int_distribution<int32_t> any_node(1, static_cast<int32_t>(nodes));
  for (int64_t e = 0; e < elements; ++e) {
    const int8_t type = types[random() % 10];
    ctx.mesh.m_elemtypes.push_back(type);
    // Each element adds as many entries as its type needs, so the connectivity length is known
    // only at the end.
    for (int32_t j = 0; j < kUcdNodeCounts[type]; ++j) ctx.mesh.m_connections.push_back(any_node(random));
  }
  ctx.mesh.m_connectsize = static_cast<int64_t>(ctx.mesh.m_connections.size());
}

// A block of hexahedra numbered like a structured grid, read as an
// unstructured mesh: node sets with contiguous node ranges.
void hexa_block(PassRecords& ctx, std::mt19937& random, int64_t nx, int64_t ny, int64_t nz) {
  // Sets the node count and the array length; all coordinates are overwritten below.
  random_nodes(ctx, nx * ny * nz, random);
  std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
  for (int64_t k = 0; k < nz; ++k) {
    for (int64_t j = 0; j < ny; ++j) {
      for (int64_t i = 0; i < nx; ++i) {
        float* p = &ctx.mesh.m_coords[3 * (i + nx * j + nx * ny * k)];
        // Jittering x for about half the nodes makes the border between sub-volumes uneven, while
        // y and z keep exact planes.
        p[0] = i + (random() % 2 ? jitter(random) : 0);
        p[1] = j * 0.5f;
        p[2] = k * 2.0f;
      }
    }
  }
  ctx.mesh.m_element_type = kHexahedron;
  ctx.mesh.m_elemcoms = 8;
  for (int64_t k = 0; k + 1 < nz; ++k) {
    for (int64_t j = 0; j + 1 < ny; ++j) {
      for (int64_t i = 0; i + 1 < nx; ++i) {
        // The number, from 1, of the cell's lowest corner.
        const int32_t b = static_cast<int32_t>(1 + i + nx * j + nx * ny * k);
        const int32_t dx = 1, dy = static_cast<int32_t>(nx), dz = static_cast<int32_t>(nx * ny);
        // The corners go round the lower face, then the upper. With nx = 9 and ny = 7 the first
        // cell is 1, 2, 11, 10, 64, 65, 74, 73.
        for (int32_t c : {b, b + dx, b + dx + dy, b + dy, b + dz, b + dx + dz, b + dx + dy + dz, b + dy + dz}) {
          ctx.mesh.m_connections.push_back(c);
        }
      }
    }
  }
  ctx.mesh.m_nelements = (nx - 1) * (ny - 1) * (nz - 1);
  ctx.mesh.m_connectsize = static_cast<int64_t>(ctx.mesh.m_connections.size());
  ctx.mesh.m_elemtypes.assign(ctx.mesh.m_nelements, kHexahedron);
}

// Most of the mesh in one corner of the box that one far node opens up.
void clustered_tetra(PassRecords& ctx, std::mt19937& random) {
  random_single_type(ctx, random, 120, 150, kTetrahedron);
  for (int64_t n = 0; n < ctx.mesh.m_nnodes; ++n) {
    // Shrinks the mesh from a box of about 8 to one of about 1, so that most elements crowd into a
    // few leaves.
    for (int a = 0; a < 3; ++a) ctx.mesh.m_coords[3 * n + a] *= 0.125f;
  }
  // Node index 7 goes to (8, 8, 8) and stretches the box. Its elements reach from the far corner
  // into the cluster.
  for (int a = 0; a < 3; ++a) ctx.mesh.m_coords[3 * 7 + a] = 8;
}

void grid(PassRecords& ctx, std::mt19937& random, int64_t ndim, int64_t d1, int64_t d2, int64_t d3,
          bool irregular) {
  ctx.mesh.struct_grid = true;
  ctx.mesh.grid.ndim = ndim;
  ctx.mesh.grid.dim1 = d1;
  ctx.mesh.grid.dim2 = d2;
  // A 2-D grid has one layer of nodes whatever d3 the caller passes.
  ctx.mesh.grid.dim3 = ndim == 2 ? 1 : d3;
  const int64_t layers = ndim == 2 ? 1 : d3;
  random_nodes(ctx, d1 * d2 * layers, random);
  // An irregular grid keeps the random positions, so neighboring cells may land in sub-volumes far
  // apart.
  if (!irregular) {
    for (int64_t k = 0; k < layers; ++k) {
      for (int64_t j = 0; j < d2; ++j) {
        for (int64_t i = 0; i < d1; ++i) {
          float* p = &ctx.mesh.m_coords[3 * (i + d1 * j + d1 * d2 * k)];
          p[0] = static_cast<float>(i);
          p[1] = static_cast<float>(j) * 0.75f;
          // A regular 2-D grid keeps its random z, so its cells can still fall into upper octants.
          if (ndim != 2) p[2] = static_cast<float>(k);
        }
      }
    }
  }
  ctx.mesh.m_element_type = ndim == 2 ? kQuadrilateral : kHexahedron;
  // With d3 = 1 a 3-D grid has no cells, which the "grid 3-D one layer" case uses to test an empty
  // decomposition.
  ctx.mesh.m_nelements = ndim == 2 ? (d1 - 1) * (d2 - 1) : (d1 - 1) * (d2 - 1) * (d3 - 1);
}

struct MeshCase {
  const char* name;
  std::function<void(PassRecords&, std::mt19937&)> build;
};

// The random grid sizes start at 2 nodes per axis, so those grids have at least one cell. The
// triangle case has 1500 nodes for at most 120 corners, leaving most nodes unused.
const MeshCase kMeshCases[] = {
    {"tetra", [](PassRecords& c, std::mt19937& r) { random_single_type(c, r, 400, 600, kTetrahedron); }},
    {"hexa", [](PassRecords& c, std::mt19937& r) { random_single_type(c, r, 300, 250, kHexahedron); }},
    {"triangles with unused nodes",
     [](PassRecords& c, std::mt19937& r) { random_single_type(c, r, 1500, 40, kTriangle); }},
    {"hexa block", [](PassRecords& c, std::mt19937& r) { hexa_block(c, r, 9, 7, 5); }},
    {"mixed", [](PassRecords& c, std::mt19937& r) { random_mixed(c, r, 500, 300); }},
    {"clustered tetra", clustered_tetra},
    {"grid 3-D", [](PassRecords& c, std::mt19937& r) { grid(c, r, 3, 2 + r() % 7, 2 + r() % 6, 2 + r() % 5, false); }},
    {"irregular grid 3-D", [](PassRecords& c, std::mt19937& r) { grid(c, r, 3, 5, 4, 6, true); }},
    {"grid 2-D", [](PassRecords& c, std::mt19937& r) { grid(c, r, 2, 2 + r() % 9, 2 + r() % 8, 1, false); }},
    {"irregular grid 2-D", [](PassRecords& c, std::mt19937& r) { grid(c, r, 2, 11, 7, 1, true); }},
    {"grid 3-D one layer", [](PassRecords& c, std::mt19937& r) { grid(c, r, 3, 4, 5, 1, false); }},
};

void expect_same_as_plain(const PassRecords& ctx, const Plain& plain, int64_t rank_nodes,
                          int64_t rank_elems) {
  // The arrays are compared in the order they are made, and ASSERT stops at the first difference,
  // so the failure shown is the earliest stage that went wrong.
  ASSERT_EQ(ctx.dec.m_elem_leaf, plain.elem_leaf);
  ASSERT_EQ(ctx.dec.m_elems_per_subvolume, plain.elems_per_subvolume);
  // There is one start more than sub-volumes, which the s + 1 below depends on.
  ASSERT_EQ(ctx.dec.m_subvolume_elist_start.size(), plain.lists.size() + 1);
  for (size_t s = 0; s < plain.lists.size(); ++s) {
    const std::vector<int32_t> list(ctx.dec.m_subvolume_elist.begin() + ctx.dec.m_subvolume_elist_start[s],
                                    ctx.dec.m_subvolume_elist.begin() + ctx.dec.m_subvolume_elist_start[s + 1]);
    ASSERT_EQ(list, plain.lists[s]) << "sub-volume " << s;
  }
  if (structured(ctx)) {
    ASSERT_EQ(ctx.dec.m_cell_origin, plain.cell_origin);
  }
  ASSERT_EQ(ctx.dec.m_nodes_per_subvolume, plain.nodes_per_subvolume);
  ASSERT_EQ(ctx.dec.m_conns_per_subvolume, plain.conns_per_subvolume);
  // Whole vectors are compared, including entries past rank_nodes. Both sides start from zeros, so
  // the unused tail must stay untouched.
  ASSERT_EQ(ctx.dec.m_subvolume_nodes, plain.subvolume_nodes);
  ASSERT_EQ(ctx.dec.m_subvolume_trans, plain.subvolume_trans);
  ASSERT_EQ(ctx.dec.m_subvolume_elems, plain.subvolume_elems);
  ASSERT_EQ(ctx.dec.prov_len, plain.prov_len);
  ASSERT_EQ(rank_nodes, plain.rank_nodes);
  ASSERT_EQ(rank_elems, plain.rank_elems);
}

// Sets the OpenMP thread count for a scope and puts the old one back on leaving. The setting would
// otherwise outlast the test, also when an ASSERT returns early.
class ThreadCount {
 public:
  explicit ThreadCount(int threads) : before_(omp_get_max_threads()) { omp_set_num_threads(threads); }
  ~ThreadCount() { omp_set_num_threads(before_); }

 private:
  int before_;
};

// The fast decomposition gives the very arrays of the plain one, for every
// mesh kind, depth, thread count and starting capacity of the node lists
// (the mesh's node count, as the driver starts, or far less, so the lists
// grow).
void expect_fast_equals_plain(const MeshCase& mesh, uint32_t seed, int64_t depth, int threads,
                              bool small_start) {
  SCOPED_TRACE(std::string(mesh.name) + " seed " + std::to_string(seed) + " depth " +
               std::to_string(depth) + " threads " + std::to_string(threads) +
               (small_start ? " small start" : ""));
  const ThreadCount thread_count(threads);
  // The mesh depends only on the seed, so the trace above is enough to repeat a failing case.
  std::mt19937 random(seed);
  PassRecords ctx;
  mesh.build(ctx, random);
  prepare_distribution(ctx, depth);
  Plain plain;
  // The plain code takes ctx as const and needs only the mesh and the tree, so it can run before
  // the library fills the records.
  ASSERT_TRUE(plain_distribution(ctx, plain));
  ASSERT_TRUE(distribute(ctx));
  // A small start is about an eighth of the node count: 400 nodes give 50 entries. A mesh of fewer
  // than 16 nodes starts with empty lists.
  const int64_t prov_len = small_start ? ctx.mesh.m_nnodes / 16 * 2 : ctx.mesh.m_nnodes;
  plain_node_sets(ctx, plain, prov_len);
  prepare_node_sets(ctx, prov_len);
  // Starting at -1 shows that the counts are set by the call and not added to what was there.
  int64_t rank_nodes = -1, rank_elems = -1;
  ASSERT_TRUE(count_in_subvolumes(ctx.mesh, ctx.dec, rank_nodes, rank_elems));
  expect_same_as_plain(ctx, plain, rank_nodes, rank_elems);
}

TEST(NodeSets, SameArraysAsMarkingAndScanningAllNodes) {
  uint32_t seed = 7;
  for (const MeshCase& mesh : kMeshCases) {
    // The seed goes up with each repeat and on across the mesh cases, so no two share a random
    // sequence. In all, 11 cases, 3 seeds, 5 depths, 2 thread counts and 2 start lengths make 660
    // comparisons.
    for (int repeat = 0; repeat < 3; ++repeat, ++seed) {
      for (int64_t depth = 0; depth <= 4; ++depth) {
        for (int threads : {1, 4}) {
          for (bool small_start : {false, true}) expect_fast_equals_plain(mesh, seed, depth, threads, small_start);
        }
      }
    }
  }
}

// Deep trees: 262,144 sub-volumes, the elements sorted into 512 groups first.
TEST(NodeSets, SameArraysAsMarkingAndScanningAllNodesInDeepTrees) {
  for (const MeshCase& mesh : kMeshCases) expect_fast_equals_plain(mesh, 101, 6, 4, false);
}

// Sub-volumes of more than 65,536 elements, whose node sets all threads
// find together: one at depth 0, eight at depth 1 (531,441 hexahedra).
TEST(NodeSets, SameArraysForLargeSubVolumes) {
  // 82 nodes along an axis make 81 cells, and 81 * 81 * 81 is 531,441.
  const MeshCase large = {"large hexa block",
                          [](PassRecords& c, std::mt19937& r) { hexa_block(c, r, 82, 82, 82); }};
  for (int64_t depth : {0, 1}) {
    for (int threads : {1, 4}) expect_fast_equals_plain(large, 5, depth, threads, false);
  }
}

std::vector<int32_t> nodes_of(const PassRecords& ctx, int64_t s) {
  int64_t offset = 0;
  // The node lists lie end to end, so a sub-volume begins after the nodes of all those before it.
  for (int64_t v = 0; v < s; ++v) offset += ctx.dec.m_nodes_per_subvolume[v];
  return std::vector<int32_t>(ctx.dec.m_subvolume_nodes.begin() + offset,
                              ctx.dec.m_subvolume_nodes.begin() + offset + ctx.dec.m_nodes_per_subvolume[s]);
}

// `conn` may hold several elements of the type; their number is its length divided by the nodes
// per element. The positions come from a fixed seed and do not matter to tests that use depth 0 or
// no tree.
void one_element_mesh(PassRecords& ctx, int64_t nodes, int8_t type, std::vector<int32_t> conn) {
  std::mt19937 random(3);
  random_nodes(ctx, nodes, random);
  ctx.mesh.m_element_type = type;
  ctx.mesh.m_elemcoms = kUcdNodeCounts[type];
  ctx.mesh.m_connections = conn;
  ctx.mesh.m_connectsize = static_cast<int64_t>(conn.size());
  ctx.mesh.m_nelements = ctx.mesh.m_connectsize / ctx.mesh.m_elemcoms;
  ctx.mesh.m_elemtypes.assign(ctx.mesh.m_nelements, type);
}

TEST(NodeSets, LocalNumbersFollowAscendingNodeOrder) {
  PassRecords ctx;
  // Nodes 5, 2, 9, 7 are the indices 4, 1, 8, 6, listed in ascending order as 1, 4, 6, 8.
  one_element_mesh(ctx, 10, kTetrahedron, {5, 2, 9, 7});
  int64_t rank_nodes = 0, rank_elems = 0;
  decompose(ctx, 0, rank_nodes, rank_elems);
  EXPECT_EQ(rank_nodes, 4);
  EXPECT_EQ(rank_elems, 1);
  EXPECT_EQ(std::vector<int32_t>(ctx.dec.m_subvolume_nodes.begin(), ctx.dec.m_subvolume_nodes.begin() + 4),
            (std::vector<int32_t>{1, 4, 6, 8}));
  EXPECT_EQ(std::vector<int32_t>(ctx.dec.m_subvolume_trans.begin(), ctx.dec.m_subvolume_trans.begin() + 4),
            (std::vector<int32_t>{1, 2, 3, 4}));
  // Enters the local numbers of 4 list entries, from offset 0, into the table indexed by mesh
  // node.
  ASSERT_TRUE(set_node_in_subvolume(ctx.dec, 4, 0, ctx.nodes_trans));
  std::vector<int32_t> local;
  for (int32_t c : ctx.mesh.m_connections) local.push_back(ctx.nodes_trans[c - 1]);
  // Node 5 is second in ascending order, node 2 first, node 9 fourth and node 7 third.
  EXPECT_EQ(local, (std::vector<int32_t>{2, 1, 4, 3}));
  EXPECT_EQ(ctx.dec.m_conns_per_subvolume[0], 4);
}

TEST(NodeSets, OneSubVolumeLeavesUnusedNodesOut) {
  PassRecords ctx;
  one_element_mesh(ctx, 12, kTriangle, {3, 12, 5, 5, 3, 8});
  int64_t rank_nodes = 0, rank_elems = 0;
  decompose(ctx, 0, rank_nodes, rank_elems);
  EXPECT_EQ(nodes_of(ctx, 0), (std::vector<int32_t>{2, 4, 7, 11}));
  // Two triangles have 6 corners although they use only 4 different nodes.
  EXPECT_EQ(ctx.dec.m_conns_per_subvolume[0], 6);
  EXPECT_EQ(ctx.dec.prov_len, 12);  // no growth needed
}

TEST(NodeSets, TwoGridCellsSharingAFaceHaveTwelveNodes) {
  PassRecords ctx;
  std::mt19937 random(1);
  // 3 x 2 x 2 nodes make two cells side by side in x. Eight corners each, less the four on the
  // common face, leave 12 nodes.
  grid(ctx, random, 3, 3, 2, 2, false);
  int64_t rank_nodes = 0, rank_elems = 0;
  decompose(ctx, 0, rank_nodes, rank_elems);
  EXPECT_EQ(rank_nodes, 12);
  EXPECT_EQ(ctx.dec.m_conns_per_subvolume[0], 16);
  EXPECT_EQ(ctx.dec.m_cell_origin, (std::vector<int32_t>{1, 2}));
}

// A quadrilateral grid of 3 x 2 nodes cut at x = 1: each half-cell's nodes
// in its own sub-volume, the shared edge in both, numbered independently.
TEST(NodeSets, SharedNodesAreListedInEachSubVolume) {
  PassRecords ctx;
  std::mt19937 random(1);
  grid(ctx, random, 2, 3, 2, 1, false);
  // On the regular grid x runs from 0 to 2 and the second cell's first corner would lie on the
  // dividing plane at 1, so both cells would go low. Pulling the last column to 1.5 moves the
  // plane below that corner.
  ctx.mesh.m_coords = {0, 0, 0, 1, 0, 0, 1.5f, 0, 0, 0, 1, 0, 1, 1, 0, 1.5f, 1, 0};  // dividing x at 0.75
  int64_t rank_nodes = 0, rank_elems = 0;
  decompose(ctx, 1, rank_nodes, rank_elems);
  EXPECT_EQ(rank_nodes, 8);
  EXPECT_EQ(nodes_of(ctx, 0), (std::vector<int32_t>{0, 1, 3, 4}));  // cell 0: first corner x = 0
  EXPECT_EQ(nodes_of(ctx, 1), (std::vector<int32_t>{1, 2, 4, 5}));  // cell 1: first corner x = 1
  EXPECT_EQ(std::vector<int32_t>(ctx.dec.m_subvolume_trans.begin(), ctx.dec.m_subvolume_trans.begin() + 8),
            (std::vector<int32_t>{1, 2, 3, 4, 1, 2, 3, 4}));
  for (int64_t s = 2; s < 8; ++s) {
    EXPECT_EQ(ctx.dec.m_nodes_per_subvolume[s], 0);
    EXPECT_EQ(ctx.dec.m_elems_per_subvolume[s], 0);
    EXPECT_EQ(ctx.dec.m_conns_per_subvolume[s], 0);
  }
  // The node lists grew from 6 entries to exactly 8.
  EXPECT_EQ(ctx.dec.prov_len, 8);
  EXPECT_EQ(ctx.dec.m_subvolume_nodes.size(), 8u);
  EXPECT_EQ(ctx.dec.m_subvolume_trans.size(), 8u);
}

TEST(NodeSets, ReallocWorkResizesBothListsExactly) {
  PassRecords ctx;
  ctx.dec.m_subvolume_nodes = {4, 5, 6};
  ctx.dec.m_subvolume_trans = {1, 2, 3};
  ctx.dec.prov_len = 3;
  ASSERT_TRUE(realloc_work(ctx.dec, 5));
  EXPECT_EQ(ctx.dec.prov_len, 5);
  EXPECT_EQ(ctx.dec.m_subvolume_nodes, (std::vector<int32_t>{4, 5, 6, 0, 0}));
  EXPECT_EQ(ctx.dec.m_subvolume_trans.size(), 5u);
  // A plain resize may reserve more than asked; the check on capacity demands that no spare memory
  // is held.
  EXPECT_EQ(ctx.dec.m_subvolume_nodes.capacity(), 5u);
  // Shrinking keeps the leading entries and gives the rest of the memory back.
  ASSERT_TRUE(realloc_work(ctx.dec, 2));
  EXPECT_EQ(ctx.dec.prov_len, 2);
  EXPECT_EQ(ctx.dec.m_subvolume_nodes, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(ctx.dec.m_subvolume_trans, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(ctx.dec.m_subvolume_trans.capacity(), 2u);
}

// A triangle, a tetrahedron and two hexahedra sharing nodes; type 7 starts
// at node offset 2 with lists of 2 entries, so they grow to exactly fit.
void typed_mesh(PassRecords& ctx) {
  std::mt19937 random(5);
  random_nodes(ctx, 14, random);
  ctx.mesh.mult_element_type = true;
  ctx.mesh.m_elemtypes = {kHexahedron, kTriangle, kTetrahedron, kHexahedron};
  // Node 13 is used by no element, and nodes 5 to 8 belong to both hexahedra.
  ctx.mesh.m_connections = {1, 2, 3, 4, 5, 6, 7, 8,  9, 3, 14,  14, 9, 3, 1,
                       5, 6, 7, 8, 9, 10, 11, 12};
  ctx.mesh.m_nelements = 4;
  ctx.mesh.m_connectsize = static_cast<int64_t>(ctx.mesh.m_connections.size());
}

TEST(NodeSets, CountInElementsGroupsByTypeAndLogs) {
  TempDir dir;
  LogsIn logs(dir.path());
  PassRecords ctx;
  typed_mesh(ctx);
  ctx.dec.prov_len = 2;
  // -1 can't be a node or local number, so it shows whether the entries before the offset are left
  // alone.
  ctx.dec.m_subvolume_nodes.assign(2, -1);
  ctx.dec.m_subvolume_trans.assign(2, -1);
  int64_t nelems = 0, nnodes = 0, nconns = 0;
  ASSERT_TRUE(count_in_elements(ctx.mesh, ctx.dec, kHexahedron, nelems, nnodes, nconns, 2));
  // The hexahedra use nodes 1 to 8 and 5 to 12: 12 different nodes from 16 corners. Starting at
  // offset 2, the lists need 14 entries.
  EXPECT_EQ(nelems, 2);
  EXPECT_EQ(nnodes, 12);
  EXPECT_EQ(nconns, 16);
  EXPECT_EQ(ctx.dec.prov_len, 14);
  EXPECT_EQ(ctx.dec.m_subvolume_nodes,
            (std::vector<int32_t>{-1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(ctx.dec.m_subvolume_trans,
            (std::vector<int32_t>{-1, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(logs.run_log(),
            " ||<> elem_id      .:     7\n"
            " ||<> node_num     .:    12\n"
            " ||<> nodes    / all nodes    :        12 /        14\n"
            " ||<> elements / all elements :         2 /         4\n"
            " ||<> subconnnum              :        16      \n");

  ASSERT_TRUE(count_in_elements(ctx.mesh, ctx.dec, kTriangle, nelems, nnodes, nconns, 0));
  EXPECT_EQ(nnodes, 3);
  EXPECT_EQ(std::vector<int32_t>(ctx.dec.m_subvolume_nodes.begin(), ctx.dec.m_subvolume_nodes.begin() + 3),
            (std::vector<int32_t>{2, 8, 13}));
  // Three nodes at offset 0 fit, so the lists keep their length and are not cut back.
  EXPECT_EQ(ctx.dec.prov_len, 14);
  // A type with no elements succeeds with all counts 0, replacing those of the previous call.
  ASSERT_TRUE(count_in_elements(ctx.mesh, ctx.dec, kPrism, nelems, nnodes, nconns, 3));
  EXPECT_EQ(nelems + nnodes + nconns, 0);
}

// 150,000 triangles and quadrilaterals on 3,000 nodes: each type's set is
// found by all threads together.
TEST(NodeSets, CountInElementsOfALargeType) {
  TempDir dir;
  LogsIn logs(dir.path());
  const ThreadCount thread_count(4);
  PassRecords ctx;
  std::mt19937 random(11);
  random_nodes(ctx, 3000, random);
  ctx.mesh.mult_element_type = true;
  ctx.mesh.m_nelements = 150000;
  // Entry 0 collects the node indices of the triangles, entry 1 those of the quadrilaterals,
  // repeats included.
  std::vector<std::vector<int32_t>> expected(2);
  for (int64_t e = 0; e < ctx.mesh.m_nelements; ++e) {
    const int8_t type = random() % 3 == 0 ? kTriangle : kQuadrilateral;
    ctx.mesh.m_elemtypes.push_back(type);
    for (int32_t j = 0; j < kUcdNodeCounts[type]; ++j) {
      // quadrilaterals keep off the last 500 nodes
      const int32_t node = 1 + static_cast<int32_t>(random() % (type == kTriangle ? 3000 : 2500));
      ctx.mesh.m_connections.push_back(node);
      expected[type == kQuadrilateral].push_back(node - 1);
    }
  }
  ctx.mesh.m_connectsize = static_cast<int64_t>(ctx.mesh.m_connections.size());
  int64_t offset = 0;
  for (int which = 0; which < 2; ++which) {
    // Sorting and dropping repeats gives each type's node set in ascending order without using the
    // code under test.
    std::sort(expected[which].begin(), expected[which].end());
    expected[which].erase(std::unique(expected[which].begin(), expected[which].end()),
                          expected[which].end());
    const int type = which == 0 ? kTriangle : kQuadrilateral;
    int64_t nelems = 0, nnodes = 0, nconns = 0;
    // Each type is written behind the one before, so the list lengths must finally equal the sum
    // of both sets.
    ASSERT_TRUE(count_in_elements(ctx.mesh, ctx.dec, type, nelems, nnodes, nconns, offset));
    ASSERT_EQ(nnodes, static_cast<int64_t>(expected[which].size()));
    EXPECT_EQ(std::vector<int32_t>(ctx.dec.m_subvolume_nodes.begin() + offset,
                                   ctx.dec.m_subvolume_nodes.begin() + offset + nnodes),
              expected[which]);
    EXPECT_EQ(nconns, nelems * kUcdNodeCounts[type]);
    offset += nnodes;
  }
  EXPECT_EQ(ctx.dec.prov_len, offset);
}

TEST(NodeSets, ElementsMeetingAtEachNodeInAscendingOrder) {
  PassRecords ctx;
  typed_mesh(ctx);
  // The triangle becomes 9, 9, 14 and no longer touches node 3.
  ctx.mesh.m_connections[9] = 9;  // the triangle lists node 9 twice
  ctx.mesh.m_elem_in_node_count.assign(14, 0);
  ctx.mesh.m_elem_in_node_start.assign(14, 0);
  ASSERT_TRUE(set_element_in_node(ctx.mesh));
  // One count per corner, not per element: node 9 gets two from the triangle and one each from two
  // other elements. Node 13 has none.
  EXPECT_EQ(ctx.mesh.m_elem_in_node_count,
            (std::vector<int32_t>{2, 1, 2, 1, 2, 2, 2, 2, 4, 1, 1, 1, 0, 2}));
  std::vector<int64_t> start(14, 0);
  // Each start is the sum of the counts before it. Node 13 has an empty run, so its start equals
  // that of node 14.
  for (int v = 1; v < 14; ++v) start[v] = start[v - 1] + ctx.mesh.m_elem_in_node_count[v - 1];
  EXPECT_EQ(ctx.mesh.m_elem_in_node_start, start);
  auto run = [&](int node) {
    return std::vector<int32_t>(ctx.mesh.m_elem_in_node.begin() + ctx.mesh.m_elem_in_node_start[node - 1],
                                ctx.mesh.m_elem_in_node.begin() + ctx.mesh.m_elem_in_node_start[node - 1] +
                                    ctx.mesh.m_elem_in_node_count[node - 1]);
  };
  EXPECT_EQ(run(1), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(run(3), (std::vector<int32_t>{1, 3}));
  // Element 2 appears twice, once for each time it names the node.
  EXPECT_EQ(run(9), (std::vector<int32_t>{2, 2, 3, 4}));
  EXPECT_EQ(run(14), (std::vector<int32_t>{2, 3}));
  // All corners of the four elements: 8 + 3 + 4 + 8.
  EXPECT_EQ(ctx.mesh.m_elem_in_node.size(), 23u);
}

TEST(NodeSets, ElementsAtNodesOfASingleTypeMesh) {
  PassRecords ctx;
  one_element_mesh(ctx, 5, kTriangle, {1, 2, 3, 3, 4, 5, 5, 1, 3});
  ctx.mesh.m_elem_in_node_count.assign(5, 0);
  ctx.mesh.m_elem_in_node_start.assign(5, 0);
  ASSERT_TRUE(set_element_in_node(ctx.mesh));
  EXPECT_EQ(ctx.mesh.m_elem_in_node_count, (std::vector<int32_t>{2, 1, 3, 1, 2}));
  // Node 3 is in all three triangles, so its run takes positions 3 to 5 and node 4 starts at 6.
  EXPECT_EQ(ctx.mesh.m_elem_in_node_start, (std::vector<int64_t>{0, 2, 3, 6, 7}));
  EXPECT_EQ(ctx.mesh.m_elem_in_node, (std::vector<int32_t>{1, 3, 1, 1, 2, 3, 2, 2, 3}));
}

// The incidence lists are filled by all threads: each node's run must still
// list its elements in ascending order, as one pass in element order does.
TEST(NodeSets, ElementsAtNodesSameForAnyThreadCount) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> node_of(1, 3000);
  std::vector<int32_t> conn(4 * 60000);
  for (int32_t& node : conn) node = node_of(random);
  std::vector<std::vector<int32_t>> expected(3000);
  // Four entries make an element, so entry i belongs to element i / 4 + 1. Going through them in
  // order makes each expected run ascending.
  for (size_t i = 0; i < conn.size(); ++i) expected[conn[i] - 1].push_back(static_cast<int32_t>(i / 4 + 1));
  for (int threads : {1, 8}) {
    ThreadCount count(threads);
    PassRecords ctx;
    one_element_mesh(ctx, 3000, kTetrahedron, conn);
    ASSERT_TRUE(set_element_in_node(ctx.mesh));
    for (int v = 0; v < 3000; ++v) {
      const auto first = ctx.mesh.m_elem_in_node.begin() + ctx.mesh.m_elem_in_node_start[v];
      ASSERT_EQ(std::vector<int32_t>(first, first + ctx.mesh.m_elem_in_node_count[v]), expected[v]) << v;
    }
  }
}

// A stage called on records it must refuse: what the records hold, the
// call, and the whole error log it leaves. A refused call leaves the node
// lists as long as they were.
struct RefusedCall {
  const char* name;
  void (*set_up)(PassRecords&);
  bool (*call)(PassRecords&);
  const char* error_log;
};

// GoogleTest uses this to show the case by name instead of dumping its bytes.
void PrintTo(const RefusedCall& c, std::ostream* os) { *os << c.name; }

bool count_all(PassRecords& ctx) {
  int64_t rank_nodes = 0, rank_elems = 0;
  return count_in_subvolumes(ctx.mesh, ctx.dec, rank_nodes, rank_elems);
}

// Triangles on six nodes, the tree of depth 1 built and the node lists
// sized, the elements not yet distributed.
void triangles_at_depth_one(PassRecords& ctx, std::vector<int32_t> conn) {
  // Because nothing is distributed, the element lists do not fit the mesh either. The case with
  // node 7 therefore also shows that connectivity is checked before the lists.
  one_element_mesh(ctx, 6, kTriangle, std::move(conn));
  prepare_distribution(ctx, 1);
  prepare_node_sets(ctx, ctx.mesh.m_nnodes);
}

class NodeSetsErrors : public ReaderTest<PassRecords>, public ::testing::WithParamInterface<RefusedCall> {};

TEST_P(NodeSetsErrors, AreReported) {
  const RefusedCall& c = GetParam();
  // A fatal failure in set_up returns only from set_up; this stops the test before the call runs
  // on half-made records.
  ASSERT_NO_FATAL_FAILURE(c.set_up(ctx));
  // Taken after set_up, which changes the length itself, so the last check covers the refused call
  // alone.
  const int64_t prov_len = ctx.dec.prov_len;
  EXPECT_FALSE(c.call(ctx));
  EXPECT_EQ(error_log(), c.error_log);
  EXPECT_EQ(ctx.dec.prov_len, prov_len);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, NodeSetsErrors,
    ::testing::Values(
        RefusedCall{"BadConnectivityIsReportedBeforeUse",
                    [](PassRecords& ctx) { triangles_at_depth_one(ctx, {1, 2, 3, 4, 7, 5}); }, count_all,
                    " element 2 uses the node number 7, which is not in 1..6.\n"},
        RefusedCall{"CellsReachingOutsideTheGridAreReported",
                    [](PassRecords& ctx) {
                      std::mt19937 random(1);
                      grid(ctx, random, 3, 3, 3, 3, false);
                      prepare_distribution(ctx, 1);
                      ASSERT_TRUE(distribute(ctx));
                      prepare_node_sets(ctx, ctx.mesh.m_nnodes);
                      // Set after the distribution, which writes this array. Cell 7 properly
                      // starts at node 13. A cell's far corner is 1 + 3 + 9 = 13 nodes on, so a
                      // start at 15 reaches node 28 of 27.
                      ctx.dec.m_cell_origin[6] = 15;  // its far corner would be node 15 + 13
                    },
                    count_all, " cell 7 starts at node 15, which puts corners outside the 27 grid nodes.\n"},
        RefusedCall{"MissingElementListsAreReported",
                    [](PassRecords& ctx) { triangles_at_depth_one(ctx, {1, 2, 3, 4, 6, 5}); }, count_all,
                    " the element lists of the 8 sub-volumes do not fit the 2 elements.\n"},
        RefusedCall{"ReallocWorkReportsTheListThatFailed", [](PassRecords& ctx) { ctx.dec.prov_len = 0; },
                    [](PassRecords& ctx) { return realloc_work(ctx.dec, int64_t{1} << 62); },
                    " can not allocate memory(m_subvolume_nodes).\n"},
        RefusedCall{"SetNodeInSubvolumeChecksItsRange",
                    [](PassRecords& ctx) {
                      ctx.mesh.m_nnodes = 4;
                      ctx.dec.m_subvolume_nodes = {3, 0, 2};
                      ctx.dec.m_subvolume_trans = {1, 2, 3};
                      ctx.nodes_trans.assign(4, 9);
                      // Two entries from offset 1 are nodes 0 and 2 with the numbers 2 and 3; the
                      // other places keep their 9. The refused call asks for entries 1 to 3, but
                      // the lists end at entry 2.
                      ASSERT_TRUE(set_node_in_subvolume(ctx.dec, 2, 1, ctx.nodes_trans));
                      EXPECT_EQ(ctx.nodes_trans, (std::vector<int32_t>{2, 9, 3, 9}));
                    },
                    [](PassRecords& ctx) { return set_node_in_subvolume(ctx.dec, 3, 1, ctx.nodes_trans); },
                    " the node entries 1 to 3 are not in the sub-volume node lists.\n"},
        RefusedCall{"FailedGrowthIsReported", typed_mesh,
                    [](PassRecords& ctx) {
                      int64_t nelems = 0, nnodes = 0, nconns = 0;
                      // The huge offset makes the lists impossible to allocate. Two lines are
                      // expected, one naming the list that failed and one from the caller.
                      return count_in_elements(ctx.mesh, ctx.dec, kTetrahedron, nelems, nnodes, nconns,
                                               int64_t{1} << 61);
                    },
                    " can not allocate memory(m_subvolume_nodes).\n realloc_work error.\n"},
        RefusedCall{"ElementsAtNodesRejectsBadConnectivity",
                    [](PassRecords& ctx) {
                      // The 0 is entry 4, in the second triangle, so the message names element 2.
                      one_element_mesh(ctx, 5, kTriangle, {1, 2, 3, 3, 0, 5});
                      ctx.mesh.m_elem_in_node_count.assign(5, 0);
                      ctx.mesh.m_elem_in_node_start.assign(5, 0);
                    },
                    [](PassRecords& ctx) { return set_element_in_node(ctx.mesh); },
                    " element 2 uses the node number 0, which is not in 1..5.\n"}),
    [](const ::testing::TestParamInfo<RefusedCall>& info) { return std::string(info.param.name); });

}  // namespace
