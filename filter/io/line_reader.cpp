#include "io/line_reader.h"

#include <sys/stat.h>

#include <cstring>

#include "io/filter_message.h"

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
  buffer_.resize(kBlock);
  rewind();
  return true;
}

void LineReader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void LineReader::rewind() {
  if (file_ != nullptr) std::rewind(file_);
  begin_ = end_ = 0;
  length_ = 0;
  line_number_ = 0;
  line_bytes_ = 0;
  line_open_ = false;
  failed_ = false;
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
    filter_message(kErrorLog, "can not read %s: line %lld holds a NUL byte.\n", path_.c_str(),
                   static_cast<long long>(line_number_));
    return nullptr;
  }
  if (line_bytes_ > kMaxLineBytes) {
    failed_ = true;
    filter_message(kErrorLog, "can not read %s: line %lld is longer than %zu bytes.\n", path_.c_str(),
                   static_cast<long long>(line_number_), kMaxLineBytes);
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

const char* LineReader::next_whole() {
  if (failed_) return nullptr;
  line_.clear();
  // One byte past the bound tells a line that is too long.
  const bool line_ends = take(line_, kMaxLineBytes + 1);
  return hand_out(line_ends);
}
