// Every output file name, in one place: a descriptor names the files that
// the other writers create, so they are all spelled here.
#pragma once

#include <cstdint>
#include <string>

namespace morv {

// Names in out_dir of the files of one pass, whose names start with its
// prefix. `number` is a sub-volume number (from 1) of `nvolumes`, `step` a
// step number.
struct OutputNames {
  std::string dir;
  std::string prefix;

  std::string path(const std::string& name) const { return dir + "/" + name; }

  // Layout 0: per sub-volume, and per sub-volume and step.
  std::string coord_name(int32_t number, int32_t nvolumes) const;
  std::string connect_name(int32_t number, int32_t nvolumes) const;
  std::string kvsml_name(int32_t step, int32_t number, int32_t nvolumes) const;
  std::string value_name(int32_t step, int32_t number, int32_t nvolumes) const;
  // The temporary file of a step of a data set of several blocks that
  // holds kind `kind` of the blocks before the last.
  std::string step_part_name(int32_t step, int32_t kind) const;
  // Layout 1: group file `group` (from 1) of `groups`.
  std::string group_name(int64_t group, int64_t groups) const;
  // Layout 2: all coordinates, all connectivity, the values of a step.
  std::string joined_coord_name() const;
  std::string joined_connect_name() const;
  std::string step_value_name(int32_t step) const;
  // The index file, and the name it is written under until its value
  // ranges complete it.
  std::string index_name() const;
  std::string index_part_name() const;
};

// The prefix of the pass of element type `code` in a run that converts a
// mixed mesh type by type: the two-digit code and a hyphen before the run's
// prefix.
std::string element_type_prefix(int32_t code, const std::string& prefix);

}  // namespace morv
