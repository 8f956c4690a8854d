// Buffered line reading for the text formats.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Hands out lines the way fgets does with a 512-byte buffer: at most 511
// characters, up to and including the line feed; a longer line comes out in
// pieces. Reads the file in large blocks, never a character at a time.
class LineReader {
 public:
  static const size_t kCapacity = 512;

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader() { close(); }

  // False when the file cannot be opened (the caller writes its message).
  [[nodiscard]] bool open(const std::string& path);
  void close();
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  // The next line, NUL-terminated, or nullptr at the end of the file. The
  // text stays valid until the next call.
  const char* next();
  // Length of the last line handed out.
  size_t length() const { return length_; }
  // Number of the file line the last text came from, counted from 1.
  int64_t line_number() const { return line_number_; }
  // Back to the start of the file.
  void rewind();

 private:
  [[nodiscard]] bool fill();

  FILE* file_ = nullptr;
  std::string path_;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  char line_[kCapacity] = {};
  size_t length_ = 0;
  int64_t line_number_ = 0;
  bool line_open_ = false;  // the last piece did not end with a line feed
};

// The first piece of the next line, the rest of a longer line passed over:
// for formats where only the start of a line counts, and where a piece
// must not pass for a line of its own.
inline const char* next_line_start(LineReader& lines) {
  for (;;) {
    const int64_t before = lines.line_number();
    const char* line = lines.next();
    if (line == nullptr || lines.line_number() != before) return line;
  }
}
