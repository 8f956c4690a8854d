/*
 * Decodes an index file from its bytes in one forward pass, with a shared offset that moves on
 * only when a read fits. Counts read early set the sizes of the later arrays, so each is checked
 * before it is used. On a short or inconsistent file the fields read so far are returned with
 * `whole` still false.
 */
#include "index_file_decoder.h"

#include <cstring>

#include "test_support.h"

namespace {

// The int32 fields of the header in file order.
int32_t IndexFile::*const kHeader[9] = {
    &IndexFile::nnodes, &IndexFile::nelements,  &IndexFile::element_type,
    &IndexFile::layout, &IndexFile::out_num,    &IndexFile::nkinds,
    &IndexFile::start_step, &IndexFile::end_step, &IndexFile::nvolumes};

// Reads `count` values of type T at `at`, moving on; false past the end.
template <class T>
bool take(const std::string& bytes, size_t& at, size_t count, T* out) {
  // Dividing the bytes left, not multiplying the count, keeps a huge count from overflowing. `at`
  // never passes the end, so the subtraction cannot wrap.
  if (count > (bytes.size() - at) / sizeof(T)) return false;
  if (count > 0) std::memcpy(out, bytes.data() + at, count * sizeof(T));
  at += count * sizeof(T);
  return true;
}

template <class T>
bool take(const std::string& bytes, size_t& at, size_t count, std::vector<T>& out) {
  out.resize(count);
  return take(bytes, at, count, out.data());
}

}  // namespace

IndexFile decode_index_file(const std::string& path) {
  const std::string bytes = read_file(path);
  IndexFile index;
  int32_t header[9];
  size_t at = 0;
  if (!take(bytes, at, 9, header) || !take(bytes, at, 3, index.min) || !take(bytes, at, 3, index.max))
    return index;
  for (int i = 0; i < 9; ++i) index.*kHeader[i] = header[i];
  // A negative count would turn into a huge size_t.
  if (index.nvolumes < 0) return index;
  const size_t volumes = static_cast<size_t>(index.nvolumes);
  if (!take(bytes, at, volumes, index.nodes) || !take(bytes, at, volumes, index.elements) ||
      !take(bytes, at, 6 * volumes, index.boxes))
    return index;
  if (at == bytes.size()) {
    index.whole = true;
    return index;
  }
  // Both end steps count, and int64 keeps the difference from overflowing. Steps 0 to 1 with 5
  // kinds need 2 * 2 * 5 = 20 floats.
  const int64_t steps = int64_t{index.end_step} - index.start_step + 1;
  if (steps < 1 || index.nkinds < 0) return index;
  const size_t ranges = 2 * static_cast<size_t>(steps * index.nkinds);
  if (!take(bytes, at, ranges, index.ranges)) {
    // take() has resized the vector before it failed; clearing it keeps "empty when absent" true.
    index.ranges.clear();
    return index;
  }
  index.whole = at == bytes.size();
  return index;
}

std::vector<int32_t> header_counts(const IndexFile& index) {
  std::vector<int32_t> counts;
  for (int32_t IndexFile::*field : kHeader) counts.push_back(index.*field);
  return counts;
}

std::vector<float> box_of(const IndexFile& index, int32_t s) {
  if (s < 0 || index.boxes.size() < 6 * (static_cast<size_t>(s) + 1)) return {};
  const auto first = index.boxes.begin() + 6 * s;
  return std::vector<float>(first, first + 6);
}
