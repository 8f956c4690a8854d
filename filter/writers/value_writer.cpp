/*
 * Gathers a sub-volume's node values from the mesh's node-major value array into a float record,
 * then writes it to a value file of its own, to a position in a group file or into a caller's
 * buffer. When several blocks share value files that hold all variables, the final order runs kind
 * by kind across the blocks, so a block cannot just append: StepParts keeps one temporary file per
 * kind until the last block joins them. Within a step, open comes first because it works out the
 * file positions, then write or append_blocks_before for the sub-volumes, then close.
 */
#include "writers/value_writer.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <string>
#include <utility>

#include "decompose/subvolumes.h"
#include "io/allocation.h"
#include "io/filter_message.h"
#include "writers/log_texts.h"

namespace morv {

KindRange selected_kinds(const Variables& variables, int64_t component) {
  const KindRange kinds = variables.component_kinds(component);
  assert(kinds.first >= 0 && kinds.first + kinds.count <= variables.m_nkinds);
  return kinds;
}

namespace {

// The value record of the sub-volume (see write_values), into `record`.
// False after the allocation message.
bool gather_values(const Variables& variables, const Decomposition& dec, int64_t component, int64_t n,
                   int64_t offset, std::vector<float>& record) {
  const int32_t* nodes = dec.m_subvolume_nodes.data() + offset;
  const float* values = variables.m_values.data();
  const int64_t nkinds = variables.m_nkinds;
  // A negative component selects all kinds here without asking selected_kinds, and it also chooses
  // the variable-major order below; a component past the last one gets all kinds too, but
  // node-major.
  KindRange kinds = component < 0 ? KindRange{0, nkinds} : selected_kinds(variables, component);
  try {
    record.resize(static_cast<size_t>(n * kinds.count));
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kSubvolumeValueAllocation);
    return false;
  }
  if (component < 0) {
    for_each_index(n, [&](int64_t i) {
      // The kinds lie one after the other, n values each: with n = 4, kind 2 of node 1 goes to 2 *
      // 4 + 1 = 9. Each index writes only its own positions, so the indices may run in any order.
      for (int64_t k = 0; k < nkinds; ++k) record[k * n + i] = values[nodes[i] * nkinds + k];
    });
  } else {
    for_each_index(n, [&](int64_t i) {
      // The selected kinds of a node lie together: for a component of kinds 1 to 3, k = 1 of node
      // 2 goes to 2 * 3 + 1 = 7 and is read from kind 1 + 1 = 2.
      for (int64_t k = 0; k < kinds.count; ++k)
        record[i * kinds.count + k] = values[nodes[i] * nkinds + kinds.first + k];
    });
  }
  return true;
}

// Several blocks of every variable: the value file holds kind 0 at the
// sub-volume's nodes of block 0, of block 1, and so on, then kind 1 the
// same way. Each block but the last writes its kinds to the step's
// temporary files; the last joins, kind by kind, what the blocks before
// wrote and its own values into the value file.
bool write_value_components(const PassOutput& out, const BlockTotals& blocks, int32_t step, int32_t number,
                            int32_t nvolumes, int64_t n, int64_t offset, StepParts& parts) {
  const int32_t nkinds = out.variables.m_nkinds;
  std::vector<float> record;
  // The -1 asks for variable-major order, which makes kind k one unbroken run of n floats from k *
  // n, ready for its own file.
  if (!gather_values(out.variables, out.dec, -1, n, offset, record)) return false;
  if (!blocks.last_block()) {
    for (int32_t k = 0; k < nkinds; ++k) {
      if (!parts.write(k, offset, record.data() + k * n, n)) return false;
    }
    return true;
  }
  filter_message(kRunLog, kJoiningBlocksReport);
  BinaryWriter file;
  if (!file.open(out.names.path(out.names.value_name(step, number, nvolumes)))) return false;
  for (int32_t k = 0; k < nkinds; ++k) {
    // Sub-volume numbers count from 1 but StepParts counts from 0. The earlier blocks' values must
    // go in before this block's, or the kind would lose its block order.
    if (!parts.append_blocks_before(file, k, number - 1)) return false;
    // This block may have no nodes in the sub-volume while earlier blocks had some, so only its
    // own write is skipped.
    if (n > 0 && !file.write(record.data() + k * n, static_cast<size_t>(n) * sizeof(float))) return false;
  }
  return file.close();
}

}  // namespace

bool write_values(const Variables& variables, const Decomposition& dec, BinaryWriter& file,
                  int64_t component, int64_t n, int64_t offset) {
  std::vector<float> record;
  return gather_values(variables, dec, component, n, offset, record) &&
         file.write(record.data(), record.size() * sizeof(float));
}

// A node-major record can grow block by block at the end of the file, so only the variable-major
// case with several blocks needs temporary files.
bool writes_step_parts(const PassOutput& out, const BlockTotals& totals) {
  return totals.nblocks > 1 && out.component < 0;
}

bool write_kvsml_value(const PassOutput& out, const BlockTotals& totals, int32_t step, int32_t number,
                       int32_t nvolumes, int64_t n, int64_t offset, StepParts* parts) {
  if (writes_step_parts(out, totals)) {
    assert(parts != nullptr);
    return write_value_components(out, totals, step, number, nvolumes, n, offset, *parts);
  }
  // A block after the first appends its node-major record.
  BinaryWriter file;
  // The file is opened even when n is 0, so that a sub-volume without nodes still gets its empty
  // file.
  return file.open(out.names.path(out.names.value_name(step, number, nvolumes)), !totals.first_block()) &&
         (n < 1 || write_values(out.variables, out.dec, file, out.component, n, offset)) && file.close();
}

bool write_value_per_vol(const PassOutput& out, PositionedWriter& file, int64_t at, int64_t n, int64_t offset) {
  if (n < 1) return true;
  std::vector<float> record;
  return gather_values(out.variables, out.dec, out.component, n, offset, record) &&
         file.write_at(at, record.data(), record.size() * sizeof(float));
}

void set_value(const PassOutput& out, int64_t n, int64_t offset, float* record) {
  const int32_t* nodes = out.dec.m_subvolume_nodes.data() + offset;
  const float* values = out.variables.m_values.data();
  const int64_t nkinds = out.variables.m_nkinds;
  const KindRange kinds = selected_kinds(out.variables, out.component);
  for_each_index(n, [&](int64_t i) {
    // The target uses the kind's number among all kinds, not its place in the component. With n =
    // 4 and kinds 1 to 3, node 0 fills 4, 8 and 12, and positions 0 to 3 stay as the caller left
    // them.
    for (int64_t k = kinds.first; k < kinds.first + kinds.count; ++k)
      record[i + n * k] = values[nodes[i] * nkinds + k];
  });
}

bool StepParts::open(const PassOutput& out, const BlockTotals& blocks, int32_t step) {
  // write_qvi has recorded the blocks before.
  assert(blocks.block_nodes.size() >= static_cast<size_t>(blocks.block));
  const int32_t nkinds = out.variables.m_nkinds;
  last_ = blocks.last_block();
  paths_.clear();
  for (int32_t k = 0; k < nkinds; ++k) paths_.push_back(out.names.path(out.names.step_part_name(step, k)));
  // Where each block's values start: after those of the blocks before.
  int64_t start = 0;
  starts_.clear();
  counts_.clear();
  offsets_.clear();
  // Two earlier blocks with node counts {3, 2} and {4, 1} give starts 0 and 5, offsets {0, 3} and
  // {0, 4}, and a block_start_ of 10 for the third; sub-volume 1 of the second block is then found
  // at 5 + 4 = 9.
  for (int32_t b = 0; b < blocks.block; ++b) {
    const std::vector<int64_t>& nodes = blocks.block_nodes[static_cast<size_t>(b)];
    starts_.push_back(start);
    counts_.push_back(nodes);
    std::vector<int64_t> within(nodes.size());
    int64_t at = 0;
    for (size_t s = 0; s < nodes.size(); ++s) {
      within[s] = at;
      at += nodes[s];
    }
    offsets_.push_back(std::move(within));
    start += at;
  }
  block_start_ = start;
  if (last_) {
    readers_ = std::vector<PositionedReader>(paths_.size());
    // When the only block is also the last, no block has written parts that could be opened.
    if (blocks.first_block()) return true;
    for (size_t k = 0; k < paths_.size(); ++k) {
      if (!readers_[k].open(paths_[k])) return false;
    }
    return true;
  }
  writers_ = std::vector<PositionedWriter>(paths_.size());
  for (size_t k = 0; k < paths_.size(); ++k) {
    if (!(blocks.first_block() ? writers_[k].open(paths_[k]) : writers_[k].open_existing(paths_[k]))) return false;
  }
  return true;
}

bool StepParts::close() {
  bool closed = true;
  // close() stands before the && so that every writer is closed even after one has failed.
  for (PositionedWriter& writer : writers_) closed = writer.close() && closed;
  writers_.clear();
  for (PositionedReader& reader : readers_) reader.close();
  readers_.clear();
  // Nothing reads the files after the last block.
  if (last_) {
    for (const std::string& path : paths_) remove_written_file(path);
  }
  return closed;
}

// The offset must equal the node counts of the block's earlier sub-volumes added up, as open
// assumes when it works out where to read. With block_start_ 5 and offset 4 the values start at
// byte 36.
bool StepParts::write(int32_t k, int64_t offset, const float* values, int64_t count) {
  return count == 0 ||
         writers_[static_cast<size_t>(k)].write_at((block_start_ + offset) * static_cast<int64_t>(sizeof(float)),
                                                   values, static_cast<size_t>(count) * sizeof(float));
}

bool StepParts::append_blocks_before(BinaryWriter& file, int32_t k, int32_t s) const {
  // One buffer, sized for the block with the most values in this sub-volume, serves all the reads
  // below.
  int64_t most = 0;
  for (const std::vector<int64_t>& counts : counts_) most = std::max(most, counts[static_cast<size_t>(s)]);
  std::vector<float> values;
  if (most > 0 && !allocate_array(values, most, kSubvolumeValueAllocation)) return false;
  for (size_t b = 0; b < starts_.size(); ++b) {
    const size_t bytes = static_cast<size_t>(counts_[b][static_cast<size_t>(s)]) * sizeof(float);
    if (bytes == 0) continue;
    const int64_t at = (starts_[b] + offsets_[b][static_cast<size_t>(s)]) * static_cast<int64_t>(sizeof(float));
    if (!readers_[static_cast<size_t>(k)].read_at(at, values.data(), bytes, kBlocksBeforePart) ||
        !file.write(values.data(), bytes))
      return false;
  }
  return true;
}

}  // namespace morv
