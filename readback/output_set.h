// An output set as its index file describes it: which files the layout
// has, and where in them the geometry and the values of every sub-volume
// lie, as the layout's description places them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/binary_file.h"
#include "writers/index_file.h"
#include "writers/layout_description.h"
#include "writers/output_names.h"

namespace morv {

struct OutputSet {
  std::string index_path;  // the file read: PREFIX.qvi, or PREFIX.qvi.part
  // False when only the part file exists: the run that wrote it did not
  // finish.
  bool complete = false;
  // A part file beside a complete index file: a later run over the same
  // output set did not finish.
  bool part_beside = false;
  OutputNames names;
  IndexFileContents index;
  int32_t corners = 0;  // per element, by the element type
  int64_t steps = 0;    // end_step - start_step + 1
  // The layout that the index file records, the figures that name and
  // place its files, and the sub-volumes' counts that place them.
  const LayoutDescription* layout = nullptr;
  LayoutFigures figures;
  SubVolumeCounts counts;
};

// Reads the index file `path` (OUT_DIR/PREFIX.qvi, or its part name; the
// part file when only that exists). False after an error line when there
// is none, or it is no index file.
[[nodiscard]] bool load_output_set(const std::string& path, OutputSet& set);

FileSpan coord_span(const OutputSet& set, int32_t s);
FileSpan connect_span(const OutputSet& set, int32_t s);
// The values of sub-volume s at `step` (a step number), `per_node` values
// per node.
FileSpan value_span(const OutputSet& set, int32_t step, int32_t s, int64_t per_node);

// The values per node that the value files of the set hold: every kind in
// joined files; in files per sub-volume what the first descriptor says; in
// group files what the size of the first group file with nodes allows. False after an error
// line when that cannot be told.
[[nodiscard]] bool values_per_node(const OutputSet& set, int64_t& per_node);

// The veclen of a descriptor's text; false when it has none.
bool descriptor_veclen(const std::string& text, int64_t& veclen);

// Opens a file for reading; false after "can not open %s." when it is
// missing or no regular file.
[[nodiscard]] bool open_file(const std::string& path, BinaryReader& in);

// Opens the file of `span` at its start. False after an error line when
// the file is missing or ends before the span does.
[[nodiscard]] bool open_span(const OutputSet& set, const FileSpan& span, BinaryReader& in);

// Reads the 4-byte values of `span`, `what` naming them in the error line.
template <class T>
[[nodiscard]] bool read_span(const OutputSet& set, const FileSpan& span, const char* what,
                             std::vector<T>& values) {
  BinaryReader in;
  if (!open_span(set, span, in)) return false;
  values.resize(static_cast<size_t>(span.bytes) / sizeof(T));
  return in.read(values.data(), values.size() * sizeof(T), what);
}

// The text of the descriptor of sub-volume s at `step`; false after an
// error line when it is missing or too large to be one.
[[nodiscard]] bool read_descriptor(const OutputSet& set, int32_t step, int32_t s, std::string& text);

// The depth of the complete octree that has `nvolumes` leaves; -1 when no
// complete octree has that many.
int octree_depth(int64_t nvolumes);

}  // namespace morv
