/*
 * Finds out whether a split by element type would overwrite a file it reads. Identity is the
 * device and inode from stat: the input files are first gathered into a map under that key, then
 * the output path of each present type and step is looked up in it. The first match is logged and
 * ends the search with false.
 */
#include "split/input_guard.h"

#include <sys/stat.h>

#include <map>
#include <string>
#include <utility>

#include "io/filter_message.h"
#include "split/ucd_binary_writer.h"

namespace {

using FileId = std::pair<dev_t, ino_t>;

bool file_id(const std::string& path, FileId& id) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  id = FileId(info.st_dev, info.st_ino);
  return true;
}

}  // namespace

bool type_files_spare_inputs(const FilterParam& param, const Reader& reader,
                             const std::array<int64_t, 16>& types) {
  std::map<FileId, std::string> inputs;
  auto add_input = [&inputs](const std::string& path) {
    FileId id;
    // An input that stat can not reach is left out. When two paths name one file, emplace keeps
    // the first for the message.
    if (file_id(path, id)) inputs.emplace(id, path);
  };
  if (!param.ucd_inp.empty()) add_input(param.in_dir + "/" + param.ucd_inp);
  for (int64_t s = param.start_step; s <= param.end_step; ++s) {
    for (const std::string& path : reader.step_files(static_cast<int32_t>(s))) add_input(path);
  }
  for (int32_t t = 0; t < static_cast<int32_t>(types.size()); ++t) {
    if (types[t] == 0) continue;
    for (int64_t s = param.start_step; s <= param.end_step; ++s) {
      const std::string path = type_file_path(param, t, s);
      FileId id;
      // An output that does not exist yet has no inode to compare, so it is passed over.
      if (!file_id(path, id)) continue;
      const auto input = inputs.find(id);
      if (input == inputs.end()) continue;
      filter_message(kErrorLog,
                     "the element-type split would write %s over the input file %s: give another "
                     "out_dir or out_prefix.\n",
                     path.c_str(), input->second.c_str());
      return false;
    }
  }
  return true;
}
