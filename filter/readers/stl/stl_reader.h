// STL surfaces, ASCII and binary: every facet corner a node of its own, one
// scalar whose value is the same everywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mesh/parameters.h"
#include "readers/reader.h"

namespace morv {

class StlReader : public SinglePassReader {
 public:
  StlReader(const FilterParam& param, bool ascii) : param_(param), ascii_(ascii) {}

  bool read_mesh(Mesh& mesh, Variables& variables) override;
  bool read_step(int32_t step, Mesh& mesh, Variables& variables) override;
  // The one file, in_dir/geom_file.
  std::vector<std::string> input_files(int64_t first_step, int64_t last_step) const override;

  // The facet corners of in_dir/geom_file into mesh.m_coords (9 per facet)
  // and the facet count.
  [[nodiscard]] bool stl_ascii_read_geom(Mesh& mesh);
  [[nodiscard]] bool stl_bin_read_geom(Mesh& mesh);
  // Turns the facets read into a triangle mesh.
  [[nodiscard]] bool setup_stl_geom(Mesh& mesh, Variables& variables);

  int32_t facet_count() const { return m_nfacets; }

 private:
  const FilterParam& param_;
  bool ascii_;
  int32_t m_nfacets = 0;
};

std::unique_ptr<Reader> make_stl_ascii_reader(const FilterParam& param);
std::unique_ptr<Reader> make_stl_binary_reader(const FilterParam& param);

}  // namespace morv
