#include "readers/plot3d/plot3d_record_reader.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "io/filter_message.h"
#include "readers/plot3d/log_texts.h"
#include "readers/reader_error.h"

namespace morv {

namespace {

// Text is read ahead in blocks of this size.
const size_t kBlockBytes = 1 << 20;

// The scanf conversion of a type, for messages.
template <class T>
const char* conversion() {
  if (std::is_same<T, int32_t>::value) return kPlot3dInt32Conversion;
  if (std::is_same<T, float>::value) return kPlot3dFloatConversion;
  return kPlot3dDoubleConversion;
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Moves the unread text to the front and appends what the file holds next.
// False when the file has nothing more.
bool read_ahead(Plot3dRecordReader& in) {
  std::vector<char>& text = in.text;
  const size_t unread = in.text_end - in.text_begin;
  if (unread > 0) std::memmove(text.data(), text.data() + in.text_begin, unread);
  in.text_begin = 0;
  in.text_end = unread;
  // Room for a block after the unread part of a word, or for the rest of a
  // smaller file.
  const size_t block = static_cast<size_t>(std::min<int64_t>(kBlockBytes, std::max<int64_t>(in.file.remaining(), 0)));
  if (text.size() < unread + block + 1) text.resize(unread + block + 1);
  const size_t got = in.file.read_up_to(text.data() + unread, text.size() - 1 - unread);
  in.text_end += got;
  text[in.text_end] = '\0';
  return got > 0;
}

// The next word, whole in the buffer and followed by a white space or the
// NUL after the text, so that strtod and friends never need more of the
// file; nullptr at the end of the file.
const char* next_word(Plot3dRecordReader& in) {
  for (;;) {
    while (in.text_begin < in.text_end && is_space(in.text[in.text_begin])) ++in.text_begin;
    if (in.text_begin < in.text_end) break;
    if (!read_ahead(in)) return nullptr;
  }
  size_t stop = in.text_begin;
  for (;;) {
    while (stop < in.text_end && !is_space(in.text[stop])) ++stop;
    if (stop < in.text_end) break;
    const size_t length = stop - in.text_begin;
    if (!read_ahead(in)) break;
    stop = length;
  }
  return in.text.data() + in.text_begin;
}

// The number at the start of a word, like the scanf conversion of T: the
// end of the converted characters, or `word` when nothing converts.
const char* convert(const char* word, int32_t& value) {
  char* end = nullptr;
  errno = 0;
  const long long number = std::strtoll(word, &end, 10);
  if (errno == ERANGE || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max())
    return word;
  value = static_cast<int32_t>(number);
  return end;
}

const char* convert(const char* word, float& value) {
  char* end = nullptr;
  value = std::strtof(word, &end);
  return end;
}

const char* convert(const char* word, double& value) {
  char* end = nullptr;
  value = std::strtod(word, &end);
  return end;
}

// One element of a text file, with the result fscanf would give: 1, 0 for
// a word that is no number (it stays unread), -1 at the end of the file.
template <class T>
int scan(Plot3dRecordReader& in, T& value) {
  const char* word = next_word(in);
  if (word == nullptr) return -1;
  T number;
  const char* end = convert(word, number);
  if (end == word) return 0;
  value = number;
  in.text_begin += static_cast<size_t>(end - word);
  return 1;
}

template <class T>
bool read_text(Plot3dRecordReader& in, T* destination, int64_t count) {
  T dropped;
  for (int64_t i = 0; i < count; ++i) {
    const int result = scan(in, destination != nullptr ? destination[i] : dropped);
    if (result == 1) continue;
    if (result == 0) {
      filter_message(kRunLog, kPlot3dTextBreakWarning, static_cast<int>(i));
      return true;
    }
    filter_message(kErrorLog, kPlot3dTextBufferError, static_cast<long>(count), static_cast<long>(i));
    return false;
  }
  return true;
}

void report_short_buffer(int64_t count, size_t size, int64_t got) {
  filter_message(kErrorLog, kPlot3dBinaryBufferError, static_cast<long>(count), static_cast<int>(size),
                 static_cast<long>(got));
}

template <class T>
bool read_binary(Plot3dRecordReader& in, T* destination, int64_t count) {
  if (destination == nullptr) {
    const int64_t available = std::max<int64_t>(0, in.file.remaining()) / static_cast<int64_t>(sizeof(T));
    if (count > available) {
      report_short_buffer(count, sizeof(T), available);
      return false;
    }
    return in.file.seek(in.file.tell() + count * static_cast<int64_t>(sizeof(T)));
  }
  const int64_t got = static_cast<int64_t>(in.file.read_up_to(destination, static_cast<size_t>(count) * sizeof(T)) /
                                           sizeof(T));
  if (got < count) {
    report_short_buffer(count, sizeof(T), got);
    return false;
  }
  if (in.swap) swap_bytes(destination, sizeof(T), count);
  return true;
}

// Elements per piece of a swap; the pieces run on all threads.
const int64_t kSwapPiece = 1 << 15;

template <size_t kSize>
void swap_each(char* bytes, int64_t count) {
  const int64_t pieces = (count + kSwapPiece - 1) / kSwapPiece;
#pragma omp parallel for schedule(static) if (pieces > 1)
  for (int64_t piece = 0; piece < pieces; ++piece) {
    const int64_t end = std::min(count, (piece + 1) * kSwapPiece);
    // Byte by byte, which the compiler turns into vector shuffles.
    for (int64_t i = piece * kSwapPiece; i < end; ++i) {
      char* element = bytes + i * static_cast<int64_t>(kSize);
      for (size_t b = 0; b < kSize / 2; ++b) std::swap(element[b], element[kSize - 1 - b]);
    }
  }
}

int64_t remaining(const Plot3dRecordReader& in) {
  const int64_t unread = in.binary ? 0 : static_cast<int64_t>(in.text_end - in.text_begin);
  return in.file.remaining() + unread;
}

}  // namespace

int32_t plot3d_type_size(int32_t type) { return type == kPlot3dInt32 || type == kPlot3dFloat32 ? 4 : 8; }

bool open_record_file(Plot3dRecordReader& reader, const Plot3dFileConfig& config, const std::string& path) {
  reader.binary = config.readmode != 0;
  reader.swap = config.endian != 0;
  reader.usebytecount = config.usebytecount;
  reader.precision = config.precision;
  reader.fblock_end = 0;
  reader.text_begin = reader.text_end = 0;
  if (!reader.file.open(path)) {
    filter_message(kErrorLog, kPlot3dFileOpenError, path.c_str());
    return false;
  }
  return true;
}

template <class T>
bool read_tuple(Plot3dRecordReader& reader, T& destination) {
  if (!reader.binary) {
    const int result = scan(reader, destination);
    if (result == 1) return true;
    filter_message(kErrorLog, kPlot3dTextTupleError, conversion<T>(), result);
    return false;
  }
  if (reader.file.read_up_to(&destination, sizeof(T)) != sizeof(T)) {
    filter_message(kErrorLog, kPlot3dBinaryTupleError, static_cast<int>(sizeof(T)), 0L);
    return false;
  }
  if (reader.swap) swap_bytes(&destination, sizeof(T), 1);
  return true;
}

template <class T>
bool read_buffer(Plot3dRecordReader& reader, T* destination, int64_t count) {
  if (count <= 0) return true;
  return reader.binary ? read_binary(reader, destination, count) : read_text(reader, destination, count);
}

template bool read_tuple(Plot3dRecordReader&, int32_t&);
template bool read_tuple(Plot3dRecordReader&, float&);
template bool read_tuple(Plot3dRecordReader&, double&);
template bool read_buffer(Plot3dRecordReader&, int32_t*, int64_t);
template bool read_buffer(Plot3dRecordReader&, float*, int64_t);
template bool read_buffer(Plot3dRecordReader&, double*, int64_t);

bool open_fblock(Plot3dRecordReader& reader, int64_t expected_bytes) {
  if (!reader.binary || !reader.usebytecount) return true;
  if (reader.fblock_end != 0) {
    filter_message(kErrorLog, kPlot3dFblockOpenError);
    return false;
  }
  const int64_t start = reader.file.tell();
  int32_t count = 0;
  if (!read_tuple(reader, count)) return reader_error(kPlot3dFblockSizeAbort, 232, kPlot3dRecordSource);
  // The count is unsigned.
  const int64_t bytes = static_cast<uint32_t>(count);
  reader.fblock_end = start + 4 + bytes;
  if (bytes == expected_bytes) return true;
  // Where reading the record as the dimensions describe it would end.
  filter_message(kErrorLog, kPlot3dFblockSizeError, static_cast<long>(start + 4 + expected_bytes),
                 static_cast<long>(reader.fblock_end));
  return reader_error(kPlot3dFblockSizeAbort, 240, kPlot3dRecordSource);
}

bool close_fblock(Plot3dRecordReader& reader) {
  if (!reader.binary || !reader.usebytecount) return true;
  const int64_t end = reader.file.tell();
  int32_t trailing;
  // Only the position is checked: the trailing count's value is not compared.
  const bool read = reader.file.read_up_to(&trailing, sizeof trailing) == sizeof trailing;
  if (end == reader.fblock_end && read) {
    reader.fblock_end = 0;
    return true;
  }
  filter_message(kErrorLog, kPlot3dFblockSizeError, static_cast<long>(end), static_cast<long>(reader.fblock_end));
  return reader_error(kPlot3dFblockSizeAbort, 257, kPlot3dRecordSource);
}

void swap_bytes(void* buffer, int32_t size, int64_t count) {
  assert(size == 4 || size == 8);
  if (size == 8) {
    swap_each<8>(static_cast<char*>(buffer), count);
  } else {
    swap_each<4>(static_cast<char*>(buffer), count);
  }
}

int64_t plot3d_product(int64_t a, int64_t b) {
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  return b != 0 && a > kMax / b ? kMax : a * b;
}

int64_t plot3d_sum(int64_t a, int64_t b) {
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  return a > kMax - b ? kMax : a + b;
}

int64_t record_bytes(const Plot3dRecordReader& reader, int64_t count, int32_t type, int64_t records) {
  const int64_t each = reader.binary ? plot3d_type_size(type) : 2;
  const int64_t framing = reader.binary && reader.usebytecount ? 8 : 0;
  return plot3d_sum(plot3d_product(count, each), plot3d_product(records, framing));
}

bool file_holds(const Plot3dRecordReader& reader, int64_t bytes) {
  const int64_t left = remaining(reader);
  // The last number of a text file needs no separator after it.
  if (bytes <= left + (reader.binary ? 0 : 1)) return true;
  filter_message(kErrorLog, kPlot3dFileSizeError, reader.file.path().c_str(), static_cast<long long>(left),
                 static_cast<long long>(reader.file.size() - left), static_cast<long long>(bytes));
  return false;
}

bool seek_record(Plot3dRecordReader& reader, int64_t offset) { return reader.file.seek(offset); }

}  // namespace morv
