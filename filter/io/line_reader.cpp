#include "io/line_reader.h"

#include <cstring>

namespace {
const size_t kBlock = 1 << 16;
}

bool LineReader::open(const std::string& path) {
  close();
  path_ = path;
  file_ = std::fopen(path.c_str(), "r");
  if (file_ == nullptr) return false;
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
  line_open_ = false;
}

bool LineReader::fill() {
  if (file_ == nullptr) return false;
  begin_ = 0;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  return end_ > 0;
}

const char* LineReader::next() {
  length_ = 0;
  while (length_ < kCapacity - 1) {
    if (begin_ == end_ && !fill()) break;
    size_t room = kCapacity - 1 - length_;
    size_t available = end_ - begin_;
    size_t take = available < room ? available : room;
    const char* start = buffer_.data() + begin_;
    const void* feed = std::memchr(start, '\n', take);
    if (feed != nullptr) take = static_cast<const char*>(feed) - start + 1;
    std::memcpy(line_ + length_, start, take);
    length_ += take;
    begin_ += take;
    if (feed != nullptr) break;
  }
  if (length_ == 0) return nullptr;
  line_[length_] = '\0';
  if (!line_open_) ++line_number_;
  line_open_ = line_[length_ - 1] != '\n';
  return line_;
}
