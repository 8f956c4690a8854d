// A fuzz input as the files of a data set. The first byte holds options
// (fuzz_options.h); the bytes after it are the data set's main file, and
// every further file follows a separator line that names it:
//   <options> <main file> "\n@@@ " <name> "\n" <file> "\n@@@ " <name> "\n" <file> ...
// A name keeps only the characters [A-Za-z0-9._-] (at most 64), so every
// file stays inside the fuzz folder; an empty name, or one of dots only,
// becomes the target's default name for that position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FuzzFile {
  std::string name;
  std::string bytes;
};

inline constexpr char kFuzzFileSeparator[] = "\n@@@ ";

// The files of the bytes after the option byte. The main file is named
// default_names[0]; an unnamed file n gets default_names[n], or "file<n>"
// past the end of the list.
std::vector<FuzzFile> unpack_files(const uint8_t* data, size_t size,
                                   const std::vector<std::string>& default_names);

// The fuzz input of an option byte and files: the inverse of unpack_files
// for files whose names are kept as they are.
std::string pack_files(uint8_t options, const std::vector<FuzzFile>& files);
