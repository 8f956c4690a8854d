#include "io/line_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "io/allocation.h"
#include "io/filter_message.h"
#include "io/log_texts.h"

namespace morv {

namespace {
const size_t kBlock = 1 << 16;
}

bool LineReader::open(const std::string& path) {
  close();
  path_ = path;
  file_ = std::fopen(path.c_str(), "r");
  if (file_ == nullptr) return false;
  struct stat info;
  // A directory, a device or a pipe is no text file: reading one either
  // fails or never ends.
  if (fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) {
    close();
    return false;
  }
  rewind();
  return true;
}

size_t LineReader::bytes_left() const {
  struct stat info;
  const off_t at = ftello(file_);
  if (fstat(fileno(file_), &info) != 0 || at < 0 || info.st_size <= at) return 0;
  return static_cast<size_t>(info.st_size - at);
}

void LineReader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void LineReader::rewind() {
  if (file_ != nullptr) std::rewind(file_);
  // The large buffer of a LineBlock goes back until one needs it again; a
  // small file gets a buffer of its size.
  const size_t first = file_ != nullptr ? std::min(kBlock, bytes_left() + 1) : kBlock;
  if (buffer_.size() != first) std::vector<char>(first).swap(buffer_);
  begin_ = end_ = 0;
  length_ = 0;
  line_number_ = 0;
  line_bytes_ = 0;
  line_open_ = false;
  failed_ = false;
}

LineReader::Position LineReader::position() const {
  if (file_ == nullptr || line_open_) return {-1, line_number_};
  const off_t at = ftello(file_);
  if (at < 0) return {-1, line_number_};
  return {static_cast<int64_t>(at) - static_cast<int64_t>(end_ - begin_), line_number_};
}

bool LineReader::seek(const Position& at) {
  if (file_ == nullptr || at.offset < 0 || fseeko(file_, static_cast<off_t>(at.offset), SEEK_SET) != 0) return false;
  begin_ = end_ = 0;
  length_ = 0;
  line_number_ = at.line;
  line_bytes_ = 0;
  line_open_ = false;
  failed_ = false;
  return true;
}

bool LineReader::fill() {
  if (file_ == nullptr) return false;
  begin_ = 0;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  return end_ > 0;
}

bool LineReader::take(std::string& out, size_t room) {
  while (room > 0) {
    if (begin_ == end_ && !fill()) return false;
    const char* start = buffer_.data() + begin_;
    size_t available = end_ - begin_;
    size_t count = available < room ? available : room;
    const void* feed = std::memchr(start, '\n', count);
    if (feed != nullptr) count = static_cast<const char*>(feed) - start + 1;
    out.append(start, count);
    begin_ += count;
    room -= count;
    if (feed != nullptr) return true;
  }
  return false;
}

const char* LineReader::hand_out(bool line_ends) {
  length_ = line_.size();
  if (length_ == 0) return nullptr;
  if (!line_open_) {
    ++line_number_;
    line_bytes_ = 0;
  }
  line_bytes_ += length_;
  line_open_ = !line_ends;
  if (std::memchr(line_.data(), '\0', length_) != nullptr) {
    failed_ = true;
    filter_message(kErrorLog, kLineNulError, path_.c_str(), static_cast<long long>(line_number_));
    return nullptr;
  }
  if (line_bytes_ > kMaxLineBytes) {
    failed_ = true;
    filter_message(kErrorLog, kLineLengthError, path_.c_str(), static_cast<long long>(line_number_),
                   kMaxLineBytes);
    return nullptr;
  }
  return line_.c_str();
}

const char* LineReader::next() {
  if (failed_) return nullptr;
  line_.clear();
  const bool line_ends = take(line_, kCapacity - 1);
  return hand_out(line_ends || line_.empty() || line_.back() == '\n');
}

std::string_view LineReader::text_ahead(size_t bytes) {
  while (line_open_) {
    if (next() == nullptr) return {};
  }
  if (failed_ || file_ == nullptr) return {};
  for (size_t wanted = bytes;; wanted *= 2) {
    top_up(wanted);
    const char* start = buffer_.data() + begin_;
    const size_t held = end_ - begin_;
    const bool file_ends = held < wanted;
    if (file_ends && held <= bytes) return {start, held};
    const void* feed = memrchr(start, '\n', bytes);
    if (feed == nullptr) feed = std::memchr(start + bytes, '\n', held - bytes);
    if (feed != nullptr) return {start, static_cast<size_t>(static_cast<const char*>(feed) - start) + 1};
    // The first line has not ended yet: read on until it does, or is known
    // to be too long.
    if (file_ends || held > kMaxLineBytes) return {start, held};
  }
}

void LineReader::pass_over(size_t bytes, int64_t lines) {
  begin_ += bytes;
  line_number_ += lines;
  line_bytes_ = 0;
  line_open_ = false;
}

void LineReader::top_up(size_t bytes) {
  const size_t held = end_ - begin_;
  if (held >= bytes) return;
  std::memmove(buffer_.data(), buffer_.data() + begin_, held);
  begin_ = 0;
  end_ = held;
  while (end_ < bytes) {
    // The buffer grows to what is asked, or to what the file still holds
    // (and one byte to see its end): a small file costs no large buffer.
    if (end_ == buffer_.size()) grow(std::min(bytes, end_ + bytes_left() + 1));
    const size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (got == 0) break;
    end_ += got;
  }
}

void LineReader::grow(size_t bytes) {
  // A large buffer is faulted in on all threads before it is read into.
  std::vector<char> larger;
  larger.reserve(bytes);
  fault_in_block(larger.data(), bytes);
  larger.assign(buffer_.data(), buffer_.data() + end_);
  larger.resize(bytes);
  buffer_.swap(larger);
}

const char* LineReader::next_whole() {
  if (failed_) return nullptr;
  line_.clear();
  // One byte past the bound tells a line that is too long.
  const bool line_ends = take(line_, kMaxLineBytes + 1);
  return hand_out(line_ends);
}

}  // namespace morv
