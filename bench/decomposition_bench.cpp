// The sub-volume decomposition of unstructured single-type meshes built in
// memory: 1,000,000 hexahedra (100^3 cells), 998,250 tetrahedra (55^3
// cubes of 6) and 2,000,376 hexahedra (126^3 cells), at depths 0 to 6.
// The distribution (locating every element, building the element lists)
// and the node sets (count_in_subvolumes) are timed apart, in wall time.
//
//   build-x/bench/decomposition_bench --benchmark_format=json --benchmark_repetitions=5 > out.json
//   bench/decomposition_ratios.py out.json
#include <benchmark/benchmark.h>
#include <omp.h>

#include <map>
#include <memory>

#include "decompose/distribution.h"
#include "decompose/node_sets.h"
#include "decompose/octree.h"
#include "pass_records.h"

using namespace morv;

namespace {

// Times two stages of the octree decomposition, each over a grid of mesh, depth and thread count.
// Meshes are built on first use and cached, while the decomposition arrays beside them are set up
// again by each benchmark run. The order is fixed: the tree and zeroed arrays come first, then the
// distribution of elements, then the node sets, which work on the distribution's result. The three
// benchmark arguments are read by position, as mesh, depth and threads.
enum MeshKind { kHexa1M, kTetra1M, kHexa2M };
// Indexed by the MeshKind value, so both lists must keep the same order.
const char* const kMeshNames[] = {"hexa_1M", "tetra_1M", "hexa_2M"};

// The nodes of an n^3-cell block on the unit lattice, numbered x fastest,
// as a mesh generator would write them.
void lattice_nodes(PassRecords& ctx, int64_t cells) {
  // A block has one more node than cells along each axis, so 100 cells give 101^3 = 1,030,301
  // nodes.
  const int64_t side = cells + 1;
  ctx.mesh.m_nnodes = side * side * side;
  ctx.mesh.m_coords.resize(3 * ctx.mesh.m_nnodes);
  for (int64_t k = 0; k < side; ++k) {
    for (int64_t j = 0; j < side; ++j) {
      for (int64_t i = 0; i < side; ++i) {
        // Three floats per node. With side = 101, lattice point (1, 2, 3) has index 1 + 101 * (2 +
        // 101 * 3) = 30806, so its x is at position 92418.
        float* p = &ctx.mesh.m_coords[3 * (i + side * (j + side * k))];
        p[0] = static_cast<float>(i);
        p[1] = static_cast<float>(j);
        p[2] = static_cast<float>(k);
      }
    }
  }
  // The bounds follow from the lattice, so no pass over the coordinates is needed. The octree is
  // later built from them.
  for (int a = 0; a < 3; ++a) {
    ctx.mesh.m_min[a] = 0;
    ctx.mesh.m_max[a] = static_cast<float>(cells);
  }
}

// Cube corners in hexahedron order, node numbers from 1.
void cube_corners(int64_t side, int64_t i, int64_t j, int64_t k, int32_t corner[8]) {
  // This is the index used by lattice_nodes plus 1; the two formulas must change together. The
  // largest mesh has 127^3 = 2,048,383 nodes, well within 32 bits.
  const int32_t b = static_cast<int32_t>(1 + i + side * (j + side * k));
  const int32_t dy = static_cast<int32_t>(side), dz = static_cast<int32_t>(side * side);
  // The first four corners go around the face at k, the last four repeat them at k + 1, so corners
  // c and c + 4 differ by dz.
  const int32_t order[8] = {b, b + 1, b + 1 + dy, b + dy, b + dz, b + 1 + dz, b + 1 + dy + dz, b + dy + dz};
  for (int c = 0; c < 8; ++c) corner[c] = order[c];
}

std::unique_ptr<PassRecords> make_mesh(MeshKind kind) {
  auto ctx = std::make_unique<PassRecords>();
  const int64_t cells = kind == kHexa1M ? 100 : kind == kTetra1M ? 55 : 126;
  const bool tetra = kind == kTetra1M;
  lattice_nodes(*ctx, cells);
  ctx->mesh.m_element_type = tetra ? kTetrahedron : kHexahedron;
  ctx->mesh.m_elemcoms = tetra ? 4 : 8;
  // Six tetrahedra around the cube diagonal from corner 0 to corner 6.
  const int kTetraCorners[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6},
                                   {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
  int32_t corner[8];
  for (int64_t k = 0; k < cells; ++k) {
    for (int64_t j = 0; j < cells; ++j) {
      for (int64_t i = 0; i < cells; ++i) {
        cube_corners(cells + 1, i, j, k, corner);
        if (!tetra) {
          ctx->mesh.m_connections.insert(ctx->mesh.m_connections.end(), corner, corner + 8);
          continue;
        }
        // Each tetrahedron joins the diagonal 0-6 to two neighbours in the ring 1, 2, 3, 7, 4, 5,
        // so the six fill the cube and add 24 connection entries.
        for (const auto& t : kTetraCorners) {
          for (int c : t) ctx->mesh.m_connections.push_back(corner[c]);
        }
      }
    }
  }
  ctx->mesh.m_connectsize = static_cast<int64_t>(ctx->mesh.m_connections.size());
  // Derived from the connections actually stored: 8,000,000 entries at 8 per hexahedron give
  // 1,000,000 elements.
  ctx->mesh.m_nelements = ctx->mesh.m_connectsize / ctx->mesh.m_elemcoms;
  return ctx;
}

// The library may call a benchmark function several times to settle its iteration count, so each
// mesh is built once and kept until exit. Callers get the shared object itself and overwrite its
// decomposition part.
PassRecords& mesh(MeshKind kind) {
  static std::map<MeshKind, std::unique_ptr<PassRecords>> meshes;
  auto& slot = meshes[kind];
  if (!slot) slot = make_mesh(kind);
  return *slot;
}

// The driver's steps before the distribution.
bool prepare_distribution(PassRecords& ctx, int64_t depth) {
  ctx.dec.n_layer = depth;
  // Each level splits a volume into 8, so the count is 8^depth: 1 at depth 0, 64 at depth 2 and
  // 262,144 at depth 6.
  ctx.dec.m_nvolumes = 1 << (3 * depth);
  if (!create_tree_struct(depth, ctx.mesh.m_min, ctx.mesh.m_max, ctx.dec.m_octree_nodes, ctx.dec.m_octree)) return false;
  ctx.dec.m_elem_leaf.assign(ctx.mesh.m_nelements, 0);
  ctx.dec.m_elems_per_subvolume.assign(ctx.dec.m_nvolumes, 0);
  return true;
}

// The driver's steps before the node sets, from a fresh start each time.
void prepare_node_sets(PassRecords& ctx) {
  ctx.dec.m_conns_per_subvolume.assign(ctx.dec.m_nvolumes, 0);
  ctx.dec.m_nodes_per_subvolume.assign(ctx.dec.m_nvolumes, 0);
  // Set before the two arrays below, which take their length from it.
  ctx.dec.prov_len = ctx.mesh.m_nnodes;
  ctx.dec.m_subvolume_nodes.assign(ctx.dec.prov_len, 0);
  ctx.dec.m_subvolume_trans.assign(ctx.dec.prov_len, 0);
  ctx.dec.m_subvolume_elems.assign(ctx.mesh.m_nelements, 0);
  ctx.nodes_trans.assign(ctx.mesh.m_nnodes, 0);
}

int threads_of(const benchmark::State& state) {
  return state.range(2) > 0 ? static_cast<int>(state.range(2)) : omp_get_num_procs();
}

// The arrays are prepared once, before the timing; later iterations run over what the previous one
// left in them.
void BM_Distribution(benchmark::State& state) {
  PassRecords& ctx = mesh(static_cast<MeshKind>(state.range(0)));
  omp_set_num_threads(threads_of(state));
  if (!prepare_distribution(ctx, state.range(1))) return state.SkipWithError("create_tree_struct failed");
  for (auto _ : state) {
    if (!distribution_unstructure(ctx.mesh, ctx.dec)) return state.SkipWithError("distribution failed");
  }
  state.SetItemsProcessed(state.iterations() * ctx.mesh.m_nelements);
  state.SetLabel(kMeshNames[state.range(0)]);
}

void BM_NodeSets(benchmark::State& state) {
  PassRecords& ctx = mesh(static_cast<MeshKind>(state.range(0)));
  omp_set_num_threads(threads_of(state));
  // The node sets need a finished distribution, which is computed once here and not timed.
  if (!prepare_distribution(ctx, state.range(1)) || !distribution_unstructure(ctx.mesh, ctx.dec)) {
    return state.SkipWithError("distribution failed");
  }
  int64_t rank_nodes = 0, rank_elems = 0;
  for (auto _ : state) {
    // Clearing the arrays touches every node and element, so it is kept out of the measured time.
    state.PauseTiming();
    prepare_node_sets(ctx);
    state.ResumeTiming();
    if (!count_in_subvolumes(ctx.mesh, ctx.dec, rank_nodes, rank_elems)) return state.SkipWithError("node sets failed");
  }
  // Items here are connection entries, not elements as in BM_Distribution, so the two item rates
  // are not directly comparable.
  state.SetItemsProcessed(state.iterations() * ctx.mesh.m_connectsize);
  state.counters["rank_nodes"] = static_cast<double>(rank_nodes);
  state.SetLabel(kMeshNames[state.range(0)]);
}

// Arguments: mesh, depth, threads (0: every processor).
void depths_of_every_mesh(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mesh", "depth", "threads"});
  for (int64_t mesh_kind : {kHexa1M, kTetra1M, kHexa2M}) {
    for (int64_t depth = 0; depth <= 6; ++depth) b->Args({mesh_kind, depth, 0});
  }
}

void thread_scaling(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mesh", "depth", "threads"});
  for (int64_t depth : {1, 4, 6}) {
    for (int64_t threads : {1, 15}) b->Args({kHexa1M, depth, threads});
  }
}

// Wall time is needed because the default CPU time covers the main thread and would miss the work
// of the OpenMP threads.
BENCHMARK(BM_Distribution)->Apply(depths_of_every_mesh)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeSets)->Apply(depths_of_every_mesh)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Distribution)->Apply(thread_scaling)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeSets)->Apply(thread_scaling)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
