/*
 * Generates multi-block grids with values given by formulas and encodes them as grid, solution and
 * function files, together with the configuration that describes them. One record writer handles
 * all encodings, so the three file builders differ only in which records they emit and in what
 * order. Tests can compute an expected value from step, block, variable and node through the same
 * formulas that filled the files.
 */
#include "plot3d_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "test_support.h"

namespace {

// Appends records in the encoding: Fortran byte counts around each record
// when asked for, bytes reversed for big-endian, white-space separated
// numbers with a line feed after each record for text.
class RecordWriter {
 public:
  explicit RecordWriter(const Plot3dEncoding& encoding) : e_(encoding) {}

  // begin() and end() must come in pairs and cannot nest, as a single start_ marks the open
  // record. The four zero bytes hold the place of the length, which is not known yet.
  void begin() {
    start_ = out_.size();
    if (framed()) out_.append(4, '\0');
  }
  void end() {
    if (e_.text) {
      out_ += "\n";
      return;
    }
    if (!framed()) return;
    // The count covers the payload without the leading marker: a record of three int32 has 12,
    // though 16 bytes have been added so far.
    const uint32_t length = static_cast<uint32_t>(out_.size() - start_ - 4);
    std::string count = binary(length);
    // The replacement is also four bytes long, so nothing after it moves. The same count then
    // closes the record.
    out_.replace(start_, 4, count);
    out_ += count;
  }
  void integer(int32_t value) {
    if (e_.text) {
      out_ += std::to_string(value) + " ";
    } else {
      out_ += binary(value);
    }
  }
  // Without doubles the value is rounded to float first, in text as well, so both forms carry the
  // same number. 9 and 17 digits are enough to read a float and a double back exactly.
  void real(double value) {
    char text[64];
    if (e_.doubles) {
      if (e_.text) std::snprintf(text, sizeof text, "%.17g ", value);
      else out_ += binary(value);
    } else {
      const float single = static_cast<float>(value);
      if (e_.text) std::snprintf(text, sizeof text, "%.9g ", static_cast<double>(single));
      else out_ += binary(single);
    }
    if (e_.text) out_ += text;
  }
  void reals(const std::vector<double>& values) {
    for (double value : values) real(value);
  }
  const std::string& bytes() const { return out_; }

 private:
  // Text records have no byte counts, even when the encoding asks for them.
  bool framed() const { return !e_.text && e_.byte_counts; }
  template <class T>
  std::string binary(T value) const {
    std::string bytes(sizeof value, '\0');
    std::memcpy(&bytes[0], &value, sizeof value);
    // Little-endian output is the host's own byte order, so this relies on a little-endian host.
    if (e_.big_endian) std::reverse(bytes.begin(), bytes.end());
    return bytes;
  }

  Plot3dEncoding e_;
  std::string out_;
  size_t start_ = 0;
};

void block_count(RecordWriter& out, const Plot3dEncoding& encoding, size_t nblocks) {
  // Without a block count the whole record is left out, not written as zero.
  if (!encoding.block_count) return;
  out.begin();
  out.integer(static_cast<int32_t>(nblocks));
  out.end();
}

void dimensions(RecordWriter& out, const std::vector<Plot3dFixtureBlock>& blocks, bool with_nvars) {
  // All blocks share one record: two blocks with nvars give eight integers, 32 bytes of payload.
  out.begin();
  for (const Plot3dFixtureBlock& b : blocks) {
    out.integer(b.i);
    out.integer(b.j);
    out.integer(b.k);
    if (with_nvars) out.integer(static_cast<int32_t>(b.f.size()));
  }
  out.end();
}

}  // namespace

// Step 1, block 0, v 2, p 4097 gives 1000 + 20 + 0.5 - 7 = 1013.5. The modulo bounds the node
// term, and steps of 0.5 keep moderate values exact in float.
double plot3d_q_value(int step, int block, int v, int64_t p) {
  return 1000.0 * step + 100.0 * block + 10.0 * v + 0.5 * static_cast<double>(p % 4096) - 7.0;
}

// Other factors and signs than the solution values: step 1, block 1, v 1, p 3 gives -2000 + 300 -
// 20 + 0.75 = -1719.25.
double plot3d_f_value(int step, int block, int v, int64_t p) {
  return -2000.0 * step + 300.0 * block - 20.0 * v + 0.25 * static_cast<double>(p % 2048);
}

std::vector<Plot3dFixtureBlock> plot3d_blocks(const std::vector<std::array<int32_t, 3>>& dims, int nfunction,
                                              int step) {
  std::vector<Plot3dFixtureBlock> blocks;
  for (size_t b = 0; b < dims.size(); ++b) {
    Plot3dFixtureBlock block;
    block.i = dims[b][0];
    block.j = dims[b][1];
    block.k = dims[b][2];
    const int64_t n = static_cast<int64_t>(block.i) * block.j * block.k;
    // There are always five solution variables; the number of function variables is the caller's,
    // and 0 leaves f empty.
    block.q.assign(5, std::vector<double>());
    block.f.assign(static_cast<size_t>(nfunction), std::vector<double>());
    for (int64_t p = 0; p < n; ++p) {
      // p splits into i, j, k with i fastest. In block 0 of size 3 x 4 x 5, p = 17 is (2, 1, 1)
      // and lies at (2, 0.5, 2.125). The terms with b shift x and y from block to block.
      block.x.push_back(static_cast<double>(p % block.i) + 0.25 * b);
      block.y.push_back(static_cast<double>((p / block.i) % block.j) * 0.5 - static_cast<double>(b));
      block.z.push_back(static_cast<double>(p / (static_cast<int64_t>(block.i) * block.j)) * 2 + 0.125);
      // Even nodes get 1 and odd nodes 0, so both values occur in any block of two or more nodes.
      block.iblank.push_back(1 - static_cast<int32_t>(p % 2));
      for (int v = 0; v < 5; ++v) block.q[v].push_back(plot3d_q_value(step, static_cast<int>(b), v, p));
      for (int v = 0; v < nfunction; ++v) block.f[v].push_back(plot3d_f_value(step, static_cast<int>(b), v, p));
    }
    blocks.push_back(block);
  }
  return blocks;
}

std::string plot3d_grid_bytes(const std::vector<Plot3dFixtureBlock>& blocks, const Plot3dEncoding& encoding) {
  RecordWriter out(encoding);
  block_count(out, encoding, blocks.size());
  dimensions(out, blocks, false);
  for (const Plot3dFixtureBlock& b : blocks) {
    out.begin();
    out.reals(b.x);
    out.reals(b.y);
    out.reals(b.z);
    // The blanks belong to the same record as the coordinates, so they have to come before end().
    if (encoding.iblanks) {
      for (int32_t blank : b.iblank) out.integer(blank);
    }
    out.end();
  }
  return out.bytes();
}

std::string plot3d_solution_bytes(const std::vector<Plot3dFixtureBlock>& blocks, const Plot3dEncoding& encoding) {
  RecordWriter out(encoding);
  block_count(out, encoding, blocks.size());
  dimensions(out, blocks, false);
  for (const Plot3dFixtureBlock& b : blocks) {
    // Each block has two records, first its header numbers and then all q variables, one whole
    // variable after the other.
    out.begin();
    for (double value : b.header) out.real(value);
    out.end();
    out.begin();
    for (const std::vector<double>& q : b.q) out.reals(q);
    out.end();
  }
  return out.bytes();
}

std::string plot3d_function_bytes(const std::vector<Plot3dFixtureBlock>& blocks, const Plot3dEncoding& encoding) {
  RecordWriter out(encoding);
  block_count(out, encoding, blocks.size());
  // Unlike the other two files, the dimensions carry a variable count per block, taken from the
  // size of f.
  dimensions(out, blocks, true);
  for (const Plot3dFixtureBlock& b : blocks) {
    out.begin();
    for (const std::vector<double>& f : b.f) out.reals(f);
    out.end();
  }
  return out.bytes();
}

std::string plot3d_config_lines(const std::string& section, const std::string& prefix, const std::string& suffix,
                                const Plot3dEncoding& encoding) {
  std::string lines = section + "_file_prefix=" + prefix + "\n" + section + "_file_suffix=" + suffix + "\n";
  lines += section + "_read_mode=" + (encoding.text ? "ascii" : "binary") + "\n";
  lines += section + "_mode_precision=" + (encoding.doubles ? "double" : "float") + "\n";
  lines += section + "_mode_endian=" + (encoding.big_endian ? "big" : "little") + "\n";
  lines += section + "_mode_usebytecount=" + (encoding.byte_counts ? "1" : "0") + "\n";
  lines += section + "_mode_useblockcount=" + (encoding.block_count ? "1" : "0") + "\n";
  lines += section + "_mode_iblanks=" + (encoding.iblanks ? "1" : "0") + "\n";
  return lines;
}

void write_plot3d_data_set(const std::string& dir, const std::string& config_name, const Plot3dFiles& files,
                           int64_t start_step, int64_t end_step) {
  // One grid file serves all steps, as the coordinates do not depend on the step; step 0 and no
  // function variables are enough to build it.
  write_file(dir + "/grid.xyz", plot3d_grid_bytes(plot3d_blocks(files.dims, 0, 0), files.grid));
  std::string config = plot3d_config_lines("coordinate", "grid", "xyz", files.grid);
  if (files.with_solution) config += plot3d_config_lines("solution", "q", "q", files.solution);
  if (files.with_function) config += plot3d_config_lines("function", "f", "f", files.function);
  write_file(dir + "/" + config_name, config + files.extra_config);
  for (int64_t step = start_step; step <= end_step; ++step) {
    const auto blocks = plot3d_blocks(files.dims, files.nfunction, static_cast<int>(step));
    char number[32] = "";
    // With both steps 0 the number stays empty and the file is q.q; steps 0 to 1 give q000000.q
    // and q000001.q.
    if (start_step + end_step > 0) std::snprintf(number, sizeof number, "%06lld", static_cast<long long>(step));
    if (files.with_solution) write_file(dir + "/q" + number + ".q", plot3d_solution_bytes(blocks, files.solution));
    if (files.with_function) write_file(dir + "/f" + number + ".f", plot3d_function_bytes(blocks, files.function));
  }
}
