/*
 * Splits a fuzz input into named files and packs files back into one. unpack_files walks the bytes
 * from separator to separator: the text before each is a file, and the line after it is cleaned
 * into the next file's name. pack_files writes the same layout with the option byte in front,
 * which the caller of unpack_files must strip first.
 */
#include "fuzz_data_set.h"

#include <algorithm>
#include <cstring>

namespace {

const size_t kMaxNameLength = 64;

bool name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

std::string default_name(const std::vector<std::string>& default_names, size_t n) {
  return n < default_names.size() ? default_names[n] : "file" + std::to_string(n);
}

std::string file_name(const std::string& line, const std::vector<std::string>& default_names,
                      size_t n) {
  std::string name;
  for (char c : line) {
    if (name_character(c) && name.size() < kMaxNameLength) name += c;
  }
  // An empty name has no such character either, so this catches both cases.
  if (name.find_first_not_of('.') == std::string::npos) return default_name(default_names, n);
  return name;
}

}  // namespace

std::vector<FuzzFile> unpack_files(const uint8_t* data, size_t size,
                                   const std::vector<std::string>& default_names) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t separator_length = std::strlen(kFuzzFileSeparator);
  std::vector<FuzzFile> files;
  std::string name = default_name(default_names, 0);
  size_t begin = 0;
  for (;;) {
    const size_t end = bytes.find(kFuzzFileSeparator, begin);
    files.push_back({name, bytes.substr(begin, end == std::string::npos ? end : end - begin)});
    if (end == std::string::npos) return files;
    const size_t name_begin = end + separator_length;
    // Without a newline the name runs to the end, and the last file is empty.
    const size_t name_end = std::min(bytes.find('\n', name_begin), bytes.size());
    name = file_name(bytes.substr(name_begin, name_end - name_begin), default_names, files.size());
    // substr throws past the end, so begin stops at size().
    begin = std::min(name_end + 1, bytes.size());
  }
}

std::string pack_files(uint8_t options, const std::vector<FuzzFile>& files) {
  std::string bytes(1, static_cast<char>(options));
  for (size_t n = 0; n < files.size(); ++n) {
    if (n > 0) bytes += kFuzzFileSeparator + files[n].name + "\n";
    bytes += files[n].bytes;
  }
  return bytes;
}
