/*
 * Reads and writes binary files either through a buffered stream with one position or at given
 * offsets of a descriptor, where threads can work side by side. Large stream records are cut into
 * pieces that threads read by offset, after which the stream is moved past the record. The writers
 * remember a failure, so a file gets one error line, later writes are refused and close() still
 * returns false. Both writers add to two process-wide totals, which removing a file lowers again.
 */
#include "io/binary_file.h"

#include <fcntl.h>
#include <omp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "io/allocation.h"
#include "io/filter_message.h"
#include "io/log_texts.h"

namespace morv {

namespace {

// Atomic because writers on different threads add to them without a common lock.
std::atomic<int64_t> files_written{0};
std::atomic<int64_t> bytes_written{0};

// The file and the system's reason for `error` (an errno value).
void report_open_error(const std::string& path, int error) {
  filter_message(kErrorLog, kFileOpenError, path.c_str(), std::strerror(error));
}

void report_write_error(const std::string& path, int error) {
  filter_message(kErrorLog, kFileWriteError, path.c_str(), std::strerror(error));
}

}  // namespace

bool BinaryReader::open(const std::string& path) {
  // A reader can be opened again: the former stream is closed first.
  close();
  path_ = path;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  struct stat info;
  if (fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) {
    // Sizes are checked against the file's length, so only regular files do.
    close();
    return false;
  }
  size_ = info.st_size;
  return true;
}

void BinaryReader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

namespace {

void report_short_read(const std::string& path, const char* what) {
  filter_message(kErrorLog, kShortFileError, path.c_str(), what);
}

// The pieces of a record read on all threads: a megabyte at most.
const size_t kLargestPiece = size_t{1} << 20;

// Reads `bytes` bytes at `offset` of `fd`; false when the file ends first.
bool read_all_at(int fd, int64_t offset, void* data, size_t bytes) {
  char* at = static_cast<char*>(data);
  size_t left = bytes;
  // pread may return fewer bytes than asked for, so it is repeated for the rest; 0 means the end
  // of the file. Without a descriptor only a request for no bytes succeeds.
  while (left > 0 && fd >= 0) {
    const ssize_t n = pread(fd, at, left, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += n;
    left -= static_cast<size_t>(n);
    offset += n;
  }
  return left == 0;
}

}  // namespace

void BinaryReader::report_short(const char* what) const { report_short_read(path_, what); }

bool BinaryReader::read(void* data, size_t bytes, const char* what) {
  if (read_up_to(data, bytes) == bytes) return true;
  report_short(what);
  return false;
}

template <class ReadPiece>
bool BinaryReader::for_each_piece(size_t bytes, size_t piece, const char* what, ReadPiece read_piece) {
  const int64_t start = tell();
  // Checked before any thread starts, so a record longer than the rest of the file leaves the
  // caller's memory untouched.
  if (start < 0 || static_cast<int64_t>(bytes) > size_ - start) {
    report_short(what);
    return false;
  }
  // The pieces are read at their offsets in the file, past what the
  // stream has buffered, which moves on after them.
  const int fd = fileno(file_);
  // Rounded up, so the last piece may be shorter: 10 bytes in pieces of 4 make (10 + 3) / 4 = 3
  // pieces, of 4, 4 and 2 bytes.
  const int64_t pieces = static_cast<int64_t>((bytes + piece - 1) / piece);
  // Each thread has its own copy, and the least of them counts: one failed piece makes the result
  // 0, though the other pieces are still read.
  int whole = 1;
#pragma omp parallel for schedule(dynamic) reduction(min : whole)
  for (int64_t p = 0; p < pieces; ++p) {
    const size_t first = static_cast<size_t>(p) * piece;
    if (!read_piece(fd, start + static_cast<int64_t>(first), first, std::min(piece, bytes - first))) whole = 0;
  }
  // pread does not move the stream, so without this seek the next read would return the same
  // record again.
  if (whole == 1 && seek(start + static_cast<int64_t>(bytes))) return true;
  report_short(what);
  return false;
}

bool BinaryReader::read_on_all_threads(void* data, size_t bytes, const char* what) {
  const size_t piece = kLargestPiece;
  if (bytes < 4 * piece || omp_in_parallel()) return read(data, bytes, what);
  // The pieces fill separate ranges of `data`, so the threads need no lock.
  return for_each_piece(bytes, piece, what, [&](int fd, int64_t offset, size_t first, size_t n) {
    return read_all_at(fd, offset, static_cast<char*>(data) + first, n);
  });
}

bool BinaryReader::read_pieces_on_all_threads(size_t bytes, size_t piece, const char* what, const PieceTake& take) {
  assert(piece > 0);
  // Larger pieces (entries that large) are read on one thread, so that the
  // buffers stay small whatever the entries.
  const bool one_thread = bytes < 4 * piece || piece > kLargestPiece || omp_in_parallel();
  // One piece's room per thread, taken before any thread reads.
  const size_t threads = one_thread ? 1 : static_cast<size_t>(omp_get_max_threads());
  std::vector<char> buffers;
  try {
    // When several threads read, the record is at least 4 pieces long, so each thread's room is a
    // full piece and thread t's begins at t * piece. A single short record takes only its own
    // length.
    buffers.resize(threads * std::min(piece, bytes));
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kReadBufferAllocation);
    return false;
  }
  if (one_thread) {
    // Here the pieces reach `take` in ascending order; on several threads the order is open.
    // Either way, pieces may have been taken before a later one fails.
    for (size_t first = 0; first < bytes; first += piece) {
      const size_t n = std::min(piece, bytes - first);
      if (!read(buffers.data(), n, what)) return false;
      take(first, buffers.data(), n);
    }
    return true;
  }
  return for_each_piece(bytes, piece, what, [&](int fd, int64_t offset, size_t first, size_t n) {
    char* buffer = buffers.data() + static_cast<size_t>(omp_get_thread_num()) * piece;
    if (!read_all_at(fd, offset, buffer, n)) return false;
    take(first, buffer, n);
    return true;
  });
}

size_t BinaryReader::read_up_to(void* data, size_t bytes) {
  if (file_ == nullptr || bytes == 0) return 0;
  return std::fread(data, 1, bytes, file_);
}

bool BinaryReader::skip(int64_t bytes, const char* what) {
  // The stream itself would let a seek go past the end, so the length is compared here. Moving
  // backward is left to seek.
  if (bytes < 0 || bytes > remaining()) {
    report_short(what);
    return false;
  }
  return seek(tell() + bytes);
}

bool BinaryReader::seek(int64_t position) {
  return file_ != nullptr && fseeko(file_, static_cast<off_t>(position), SEEK_SET) == 0;
}

int64_t BinaryReader::tell() const { return file_ == nullptr ? 0 : ftello(file_); }

BinaryWriter::~BinaryWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

bool BinaryWriter::open(const std::string& path, bool append) {
  if (file_ != nullptr) std::fclose(file_);
  path_ = path;
  failed_ = false;
  file_ = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (file_ == nullptr) {
    report_open_error(path, errno);
    return false;
  }
  if (!append) ++files_written;
  return true;
}

bool BinaryWriter::write(const void* data, size_t bytes) {
  // After a failure every later write is refused without another line in the log.
  if (failed_ || file_ == nullptr) return false;
  if (bytes == 0) return true;
  if (std::fwrite(data, 1, bytes, file_) == bytes) {
    bytes_written += static_cast<int64_t>(bytes);
    return true;
  }
  failed_ = true;
  report_write_error(path_, errno);
  return false;
}

bool BinaryWriter::close() {
  if (file_ == nullptr) return !failed_;
  // fclose writes out what is still buffered, so a full disk may show only here, after every write
  // succeeded.
  bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed && !failed_) report_write_error(path_, errno);
  return closed && !failed_;
}

PositionedWriter::~PositionedWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool PositionedWriter::open(const std::string& path) {
  if (!open_with(path, O_CREAT | O_TRUNC)) return false;
  ++files_written;
  return true;
}

void PositionedWriter::reserve(int64_t bytes) {
  // Mode 0 also extends the file's length. The result is ignored because write_at does not depend
  // on the blocks being there.
  if (fd_ >= 0 && bytes > 0) (void)fallocate(fd_, 0, 0, static_cast<off_t>(bytes));
}

bool PositionedWriter::open_existing(const std::string& path) { return open_with(path, 0); }

bool PositionedWriter::open_held(int fd, const std::string& path, bool truncate) {
  if (fd_ >= 0) ::close(fd_);
  path_ = path;
  failed_ = false;
  // The duplicate shares its file position with `fd`, which does not matter as pwrite takes its
  // own offset.
  fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  struct stat info;
  // Only a regular file is cut to no length; something like a device is opened as it is.
  if (fd_ < 0 || (truncate && (fstat(fd_, &info) != 0 || (S_ISREG(info.st_mode) && ftruncate(fd_, 0) != 0)))) {
    filter_message(kErrorLog, kOpenError, path.c_str());
    return false;
  }
  if (truncate) ++files_written;
  return true;
}

bool PositionedWriter::open_with(const std::string& path, int flags) {
  if (fd_ >= 0) ::close(fd_);
  path_ = path;
  failed_ = false;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0644);
  if (fd_ >= 0) return true;
  report_open_error(path, errno);
  return false;
}

bool PositionedWriter::write_at(int64_t offset, const void* data, size_t bytes) {
  // Held for the whole part, including the repeats after a partial pwrite.
  std::lock_guard<std::mutex> one_at_a_time(writing_);
  if (failed_ || fd_ < 0) return false;
  const char* at = static_cast<const char*>(data);
  size_t left = bytes;
  while (left > 0) {
    const ssize_t n = pwrite(fd_, at, left, static_cast<off_t>(offset));
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      // One line for the file, whichever thread sees the failure first. (A
      // write that takes nothing without an error is taken for an I/O error.)
      if (!failed_.exchange(true)) report_write_error(path_, n < 0 ? errno : EIO);
      return false;
    }
    at += n;
    left -= static_cast<size_t>(n);
    offset += n;
  }
  // Counted once the whole part is written; a part that fails midway adds nothing.
  bytes_written += static_cast<int64_t>(bytes);
  return true;
}

// Takes no lock, so every write_at must have returned before this is called.
bool PositionedWriter::close() {
  if (fd_ < 0) return !failed_;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!closed && !failed_) report_write_error(path_, errno);
  return closed && !failed_;
}

PositionedReader::~PositionedReader() { close(); }

bool PositionedReader::open(const std::string& path) {
  close();
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ >= 0) return true;
  report_open_error(path, errno);
  return false;
}

// Changes nothing in the reader, so calls may overlap, but open and close must not run meanwhile.
bool PositionedReader::read_at(int64_t offset, void* data, size_t bytes, const char* what) const {
  if (read_all_at(fd_, offset, data, bytes)) return true;
  report_short_read(path_, what);
  return false;
}

void PositionedReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// The two totals are loaded one after the other, so they surely match only while no thread is
// writing.
WrittenTotals written_totals() { return {files_written.load(), bytes_written.load()}; }

void remove_written_file(const std::string& path) {
  struct stat info;
  // The size is asked for first, since the name is gone after unlink. The byte total comes out
  // even when the file's length equals the bytes written to it: 100 bytes written once add 100 and
  // take 100 away.
  if (stat(path.c_str(), &info) != 0 || unlink(path.c_str()) != 0) return;
  --files_written;
  bytes_written -= info.st_size;
}

}  // namespace morv
