// Checked binary file access. Every read and write is checked; a file that
// ends too early or a write that fails is reported in the error log with the
// file's name, so a reader or writer never goes on with garbage.
#pragma once

#include <cstdint>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace morv {

class BinaryReader {
 public:
  BinaryReader() = default;
  BinaryReader(const BinaryReader&) = delete;
  BinaryReader& operator=(const BinaryReader&) = delete;
  ~BinaryReader() { close(); }

  // Opens the file for reading; false when it cannot be opened (the caller
  // writes its own message).
  [[nodiscard]] bool open(const std::string& path);
  void close();
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  // Reads exactly `bytes` bytes. A file that ends first logs
  // "can not read <file>: the file ends before <what>." and returns false.
  [[nodiscard]] bool read(void* data, size_t bytes, const char* what);
  template <class T>
  bool read_value(T& value, const char* what) {
    return read(&value, sizeof value, what);
  }
  // The same for a large record, read in pieces on all threads: copying it
  // from the page cache is then not one thread's work.
  [[nodiscard]] bool read_on_all_threads(void* data, size_t bytes, const char* what);
  // Receives bytes [first, first + bytes) of a record read in pieces.
  using PieceTake = std::function<void(size_t first, const char* data, size_t bytes)>;
  // Reads a record of `bytes` bytes in pieces of `piece` bytes, each into a
  // buffer of the thread that reads it, and hands each to `take`, on all
  // threads: `take` must allow calls for different pieces at once. Small
  // records and pieces of more than a megabyte are read on one thread.
  // Fails like read when the file ends first.
  [[nodiscard]] bool read_pieces_on_all_threads(size_t bytes, size_t piece, const char* what,
                                                const PieceTake& take);
  // Reads up to `bytes` bytes and returns how many there were.
  size_t read_up_to(void* data, size_t bytes);
  // Moves `bytes` forward; fails like read when the file ends first.
  [[nodiscard]] bool skip(int64_t bytes, const char* what);
  [[nodiscard]] bool seek(int64_t position);
  int64_t tell() const;
  // Size of the file when it was opened.
  int64_t size() const { return size_; }
  int64_t remaining() const { return size_ - tell(); }

 private:
  void report_short(const char* what) const;
  // Runs read_piece(fd, offset in the file, first, n) for the pieces
  // [first, first + n) of a record of `bytes` bytes at the stream's
  // position, on all threads, then moves the stream past the record; false
  // after the short-read line when a piece fails.
  template <class ReadPiece>
  bool for_each_piece(size_t bytes, size_t piece, const char* what, ReadPiece read_piece);

  FILE* file_ = nullptr;
  std::string path_;
  int64_t size_ = 0;
};

class BinaryWriter {
 public:
  BinaryWriter() = default;
  BinaryWriter(const BinaryWriter&) = delete;
  BinaryWriter& operator=(const BinaryWriter&) = delete;
  ~BinaryWriter();

  // Creates (or, with append, extends) the file; logs "can not open %s: %s.\n"
  // (the file, the system's reason) and returns false when that fails.
  [[nodiscard]] bool open(const std::string& path, bool append = false);
  // Writes all bytes; logs "can not write %s: %s.\n" and returns false when
  // the file does not take them (disk full, I/O error).
  [[nodiscard]] bool write(const void* data, size_t bytes);
  template <class T>
  bool write_value(const T& value) {
    return write(&value, sizeof value);
  }
  // Closes the file, checking that everything buffered reached it.
  [[nodiscard]] bool close();
  const std::string& path() const { return path_; }

 private:
  FILE* file_ = nullptr;
  std::string path_;
  bool failed_ = false;
};

// A file whose every part has its place before it is written: parts are
// written at their offsets, from any thread (pwrite). One part is written
// at a time: a local file system takes the file's lock for every buffered
// write anyway, and threads queued on it in the kernel spin for it, while
// those waiting here sleep.
class PositionedWriter {
 public:
  PositionedWriter() = default;
  PositionedWriter(const PositionedWriter&) = delete;
  PositionedWriter& operator=(const PositionedWriter&) = delete;
  ~PositionedWriter();

  // Creates the file, empty; logs "can not open %s: %s.\n" (the file, the
  // system's reason) and returns false when that fails.
  [[nodiscard]] bool open(const std::string& path);
  // Gives a file just created the disk blocks of its first `bytes` bytes
  // (its length then), so that writing them later only fills them: the
  // file system's bookkeeping per block under the file's lock was a third
  // of each write. Where the file system cannot, nothing changes (a disk
  // too small shows in the writes).
  void reserve(int64_t bytes);
  // Opens a file that is there, keeping its bytes; fails like open.
  [[nodiscard]] bool open_existing(const std::string& path);
  // Writes through a duplicate of `fd`, a descriptor of the file `path`
  // that its owner keeps open (and locked) after close(). With `truncate`
  // a regular file is emptied first, and counts as a file created.
  [[nodiscard]] bool open_held(int fd, const std::string& path, bool truncate);
  // Writes all bytes at `offset`; logs "can not write %s: %s.\n" and
  // returns false when the file does not take them.
  [[nodiscard]] bool write_at(int64_t offset, const void* data, size_t bytes);
  // Closes the file; false when a write failed or the close did.
  [[nodiscard]] bool close();
  const std::string& path() const { return path_; }

 private:
  bool open_with(const std::string& path, int flags);

  int fd_ = -1;
  std::string path_;
  std::atomic<bool> failed_{false};
  std::mutex writing_;
};

// A file read in parts at their offsets, from any thread at once (pread).
class PositionedReader {
 public:
  PositionedReader() = default;
  PositionedReader(const PositionedReader&) = delete;
  PositionedReader& operator=(const PositionedReader&) = delete;
  ~PositionedReader();

  // Opens the file for reading; logs "can not open %s: %s.\n" (the file,
  // the system's reason) and returns false when that fails.
  [[nodiscard]] bool open(const std::string& path);
  // Reads exactly `bytes` bytes at `offset`. A file that ends first logs
  // "can not read <file>: the file ends before <what>." and returns false.
  [[nodiscard]] bool read_at(int64_t offset, void* data, size_t bytes, const char* what) const;
  void close();

 private:
  int fd_ = -1;
  std::string path_;
};

// Files created (not those opened for appending) and bytes written through
// BinaryWriter and PositionedWriter since the process started, less those
// of the files removed by remove_written_file: what stays on disk.
struct WrittenTotals {
  int64_t files;
  int64_t bytes;
};
WrittenTotals written_totals();

// Removes a file that this process created and wrote (a temporary file), so
// that the written totals no longer count it or its bytes. A file that
// cannot be removed stays, and stays counted.
void remove_written_file(const std::string& path);

}  // namespace morv
