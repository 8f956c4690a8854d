// The record layer under every PLOT3D file. It hides the encodings a
// configuration allows: text or binary, either byte order, with or without
// the 4-byte byte counts around each record (Fortran unformatted sequential
// records, "FBLOCK"s), single or double precision.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/binary_file.h"
#include "readers/plot3d/plot3d_config.h"

namespace morv {

// Element type codes: int32 for counts, dimensions and iblanks; 2 and 3 are
// the precision values of a configuration.
enum : int32_t { kPlot3dInt32 = 0, kPlot3dFloat32 = 2, kPlot3dFloat64 = 3 };

// Bytes of an element of a type code, in a binary file and in memory.
int32_t plot3d_type_size(int32_t type);

// One open PLOT3D file.
struct Plot3dRecordReader {
  BinaryReader file;
  bool binary = false;       // else text, scanned from `text`
  bool swap = false;         // big-endian file: every element read is byte-reversed
  int64_t fblock_end = 0;    // where the open FBLOCK's data end; 0: none open
  bool usebytecount = true;  // binary records carry byte counts
  int32_t precision = 3;     // element type code of the reals
  std::vector<char> text;    // text read ahead, a NUL after the last byte
  size_t text_begin = 0;
  size_t text_end = 0;
};

// Opens `path` with the encoding of `config`. A file that cannot be opened
// (or is no regular file) writes "##filter_io_reader cannot open data file"
// and gives false; the caller writes the abort line.
[[nodiscard]] bool open_record_file(Plot3dRecordReader& reader, const Plot3dFileConfig& config,
                                    const std::string& path);

// One element of T (int32_t, float or double); false after the error line.
template <class T>
[[nodiscard]] bool read_tuple(Plot3dRecordReader& reader, T& destination);

// `count` consecutive elements; false after the error line. A text word
// that is no number stops the scan with a warning in the run log and
// leaves the rest unset, and still gives true; a text file that ends first
// is an error. With `destination` nullptr the elements are read and dropped.
template <class T>
[[nodiscard]] bool read_buffer(Plot3dRecordReader& reader, T* destination, int64_t count);

// Opens the record at the current position (nothing to do when the file
// has no byte counts). A count other than `expected_bytes`, the size the
// caller's dimensions give the record, stops the read before anything is
// read into memory, with the line the closing check would write and the
// abort line: false.
[[nodiscard]] bool open_fblock(Plot3dRecordReader& reader, int64_t expected_bytes);
// Closes the record; false after the abort line when it was not read
// exactly to its end.
[[nodiscard]] bool close_fblock(Plot3dRecordReader& reader);

// Reverses the bytes of each of `count` elements of `size` (4 or 8) bytes.
void swap_bytes(void* buffer, int32_t size, int64_t count);

// The least number of bytes `count` elements of `type` in `records` records
// take: in a binary file exactly (with their byte counts), in a text file a
// digit and a separator each. Saturates at INT64_MAX.
int64_t record_bytes(const Plot3dRecordReader& reader, int64_t count, int32_t type, int64_t records);
// Whether the rest of the file can hold `bytes` of record_bytes; when it
// cannot, an error line says how much is left.
[[nodiscard]] bool file_holds(const Plot3dRecordReader& reader, int64_t bytes);
// a * b and a + b of sizes and counts (non-negative), INT64_MAX when the
// result does not fit: a file never holds that much.
int64_t plot3d_product(int64_t a, int64_t b);
int64_t plot3d_sum(int64_t a, int64_t b);

// Binary files: moves to byte `offset`.
[[nodiscard]] bool seek_record(Plot3dRecordReader& reader, int64_t offset);

}  // namespace morv
