/*
 * Builds the file names by appending zero-padded numbers and a suffix to the prefix. The names per
 * sub-volume share two helpers, so that the files of one sub-volume differ only in their endings.
 * The directory is not part of these names; path() adds it.
 */
#include "writers/output_names.h"

#include "io/text_format.h"

namespace morv {

namespace {

std::string geometry_base(const std::string& prefix, int32_t number, int32_t nvolumes) {
  return text_format("%s_%07d_%07d", prefix.c_str(), number, nvolumes);
}

// Step 3 of sub-volume 12 of 300 with prefix run gives run_00003_0000012_0000300. The widths are
// minimums: a longer number is written in full.
std::string value_base(const std::string& prefix, int32_t step, int32_t number, int32_t nvolumes) {
  return text_format("%s_%05d_%07d_%07d", prefix.c_str(), step, number, nvolumes);
}

}  // namespace

std::string OutputNames::coord_name(int32_t number, int32_t nvolumes) const {
  return geometry_base(prefix, number, nvolumes) + "_coord.dat";
}

std::string OutputNames::connect_name(int32_t number, int32_t nvolumes) const {
  return geometry_base(prefix, number, nvolumes) + "_connect.dat";
}

std::string OutputNames::kvsml_name(int32_t step, int32_t number, int32_t nvolumes) const {
  return value_base(prefix, step, number, nvolumes) + ".kvsml";
}

std::string OutputNames::value_name(int32_t step, int32_t number, int32_t nvolumes) const {
  return value_base(prefix, step, number, nvolumes) + "_value.dat";
}

// Step and kind both enter the name, as in run_00003_value.002.tmp, so no two parts of a pass
// collide.
std::string OutputNames::step_part_name(int32_t step, int32_t kind) const {
  return text_format("%s_%05d_value.%03d.tmp", prefix.c_str(), step, kind);
}

std::string OutputNames::group_name(int64_t group, int64_t groups) const {
  return text_format("%s_%07d_%07lld.dat", prefix.c_str(), static_cast<int>(group),
                     static_cast<long long>(groups));
}

std::string OutputNames::joined_coord_name() const { return prefix + "_coord.dat"; }

std::string OutputNames::joined_connect_name() const { return prefix + "_connect.dat"; }

std::string OutputNames::step_value_name(int32_t step) const {
  return text_format("%s_%05d_value.dat", prefix.c_str(), step);
}

std::string OutputNames::index_name() const { return prefix + ".qvi"; }

std::string OutputNames::index_part_name() const { return prefix + ".qvi.part"; }

// Code 4 and prefix run give 04-run.
std::string element_type_prefix(int32_t code, const std::string& prefix) {
  return text_format("%02d-%s", code, prefix.c_str());
}

}  // namespace morv
