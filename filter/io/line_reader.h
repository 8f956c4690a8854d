// Buffered line reading for the text formats.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace morv {

// Hands out lines the way fgets does with a 512-byte buffer: at most 511
// characters, up to and including the line feed; a longer line comes out in
// pieces. Reads the file in large blocks, never a character at a time.
//
// Only text is handed out: a line that holds a NUL byte, or that is longer
// than kMaxLineBytes, is the end of the reading, reported in the error log
// with the file and the line; failed() then tells it from the end of the
// file.
class LineReader {
 public:
  static const size_t kCapacity = 512;
  static const size_t kMaxLineBytes = size_t{1} << 20;

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader() { close(); }

  // False when the file cannot be opened or is not a regular file (the
  // caller writes its message).
  bool open(const std::string& path);
  void close();
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  // The next piece of a line, NUL-terminated, or nullptr at the end of the
  // file or of the text. The text stays valid until the next call.
  const char* next();
  // The whole next line, NUL-terminated, or nullptr at the end of the file
  // or of the text.
  const char* next_whole();
  // Length of the last text handed out.
  size_t length() const { return length_; }
  // Number of the file line the last text came from, counted from 1.
  int64_t line_number() const { return line_number_; }
  // True when the reading stopped at a line that is not text (or was
  // stopped).
  bool failed() const { return failed_; }
  // Back to the start of the file.
  void rewind();

  // Where the next line starts, and the number of the lines before it;
  // offset -1 in the middle of a line.
  struct Position {
    int64_t offset;
    int64_t line;
    bool operator==(const Position& other) const { return offset == other.offset && line == other.line; }
  };
  Position position() const;
  // Back or on to a position that position() gave for this file; false
  // when the file cannot be positioned there.
  bool seek(const Position& at);

  // For readers that parse many lines at a time (LineBlock): the lines
  // ahead that end within `bytes`, or the first line alone when it is
  // longer (cut after kMaxLineBytes + 1 bytes when it does not end by then);
  // at the end of the file, the last line also when it has no line feed.
  // The rest of a line handed out in part is passed over first, as
  // next_line_start passes over it. Empty at the end of the file or of the
  // text. Valid until the next call.
  std::string_view text_ahead(size_t bytes);
  // Moves past the first `bytes` of text_ahead(), which hold `lines`
  // whole lines.
  void pass_over(size_t bytes, int64_t lines);
  // Ends the reading as failed, after the caller's message.
  void stop() { failed_ = true; }

 private:
  bool fill();
  // Reads on until the buffer holds `bytes` ahead, or the file ends.
  void top_up(size_t bytes);
  // A buffer of `bytes` that keeps the text held.
  void grow(size_t bytes);
  // Bytes of the file not read yet.
  size_t bytes_left() const;
  // Appends the rest of the current line, at most `room` bytes; true when
  // its line feed was taken.
  bool take(std::string& out, size_t room);
  const char* hand_out(bool line_ends);

  FILE* file_ = nullptr;
  std::string path_;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  std::string line_;
  size_t length_ = 0;
  int64_t line_number_ = 0;
  size_t line_bytes_ = 0;   // bytes of the current file line handed out so far
  bool line_open_ = false;  // the last piece did not end with a line feed
  bool failed_ = false;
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

}  // namespace morv
