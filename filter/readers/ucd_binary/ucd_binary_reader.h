// AVS UCD binary data sets: one file per step, optionally with 4-byte
// record markers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mesh/parameters.h"
#include "readers/reader.h"
#include "readers/ucd_binary/ucd_binary_records.h"

namespace morv {

// What the first step's file tells about the others.
struct UcdBinaryState : UcdTitle {
  int32_t m_headfoot = 0;  // 1: the first file has record markers
  int32_t m_desctype = 0;  // the node layout
  int32_t m_datatype = 0;  // of the last data section with components
  int64_t m_filesize = 0;  // the first file's size: a later file of this size is a full file
  std::string geometry_file;  // the file the mesh was read from
};

// A mesh of several element types is split by the driver.
class UcdBinaryReader : public SinglePassReader {
 public:
  UcdBinaryReader(const FilterParam& param, UcdStepFiles files);
  // The data set of in_dir, in_prefix and in_suffix.
  explicit UcdBinaryReader(const FilterParam& param);

  bool read_mesh(Mesh& mesh, Variables& variables) override;
  bool read_step(int32_t step, Mesh& mesh, Variables& variables) override;
  std::vector<std::string> step_files(int32_t step) const override;
  // Removes the step's file when it is a temporary input (temporary_input)
  // and temp_delete is 1; a file that cannot be removed is passed over.
  void step_done(int32_t step) override;

  // The mesh and the component descriptions from the file of start_step.
  [[nodiscard]] bool read_ucdbin_geom(Mesh& mesh, Variables& variables);
  // The node and element variables of `step` into m_values (element values
  // averaged onto nodes) with the step's value ranges; a full step file
  // other than the mesh's own reads the nodes again.
  [[nodiscard]] bool read_ucdbin_data(int32_t step, Mesh& mesh, Variables& variables);

  // The state of the step read last: its title and time among them.
  const UcdBinaryState& state() const { return state_; }

 private:
  const FilterParam& param_;
  UcdStepFiles files_;
  UcdBinaryState state_;
};

// The data set of in_dir, in_prefix and in_suffix.
std::unique_ptr<Reader> make_ucd_binary_reader(const FilterParam& param);

}  // namespace morv
