#include "io/filter_message.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

namespace morv {

namespace {

// The number of this process among the run's processes: 0 unless set.
int process_number = 0;

// A message fits a 256-byte buffer; a longer one is cut to 255 characters.
// Log names may be as long as the system allows.
const size_t kTextBuffer = 256;

// A log stays open while its name stays the same: a run writes many
// thousands of records, and opening the file for each costs more than the
// record. An error record is one write() to a file opened for appending, so
// it is in the file when the call returns. Run-log records are gathered and
// written in pieces of up to kRunLogBuffer bytes: at the end of each stage
// of the run (flush_logs), before every error record, when the log's name
// changes, and at exit; so a failed run's log holds every record up to its
// failure. (A log truncated meanwhile goes on at its new end; one removed
// meanwhile is not made anew.)
struct OpenLog {
  std::string name;
  int fd = -1;
  bool named_on_stderr = false;  // standard error was told that this run log fails
};

// The run-log records not written yet, in a buffer of its own: gathering a
// record never needs memory.
const size_t kRunLogBuffer = 64 * 1024;
char pending[kRunLogBuffer];
size_t pending_size = 0;

std::mutex log_mutex;
OpenLog open_logs[2];  // by kind
bool echo_errors = false;
bool flush_at_exit = false;
bool errors_to_stderr = false;

// The piece of an OrderedLogs that the thread works on.
struct ThreadPiece {
  OrderedLogs* logs = nullptr;
  int64_t piece = 0;
  bool direct = false;  // the piece is the first: its records are written as they come
};
thread_local ThreadPiece thread_piece;

// Before a line of its own on a terminal, a progress line drawn in place is
// cleared. False when standard error can not be written.
bool clear_progress_line() { return !isatty(STDERR_FILENO) || write(STDERR_FILENO, "\r\033[K", 4) >= 0; }

// Names the run log on standard error the first time that it can not be
// opened or written, `error` saying why.
void tell_unwritable(OpenLog& log, int error) {
  if (log.named_on_stderr) return;
  log.named_on_stderr = true;
  clear_progress_line();
  std::fprintf(stderr, "can not write the run log %s: %s.\n", log.name.c_str(), std::strerror(error));
}

// Writes bytes to the run log, which is open. False when the write failed.
bool write_run_log(const char* bytes, size_t length) {
  OpenLog& log = open_logs[kRunLog];
  while (length > 0) {
    const ssize_t n = write(log.fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      tell_unwritable(log, n < 0 ? errno : EIO);
      return false;
    }
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Writes the records gathered for the run log. False when the write failed.
bool write_pending() {
  // A log that cannot be opened loses its records.
  const bool written = pending_size == 0 || open_logs[kRunLog].fd < 0 || write_run_log(pending, pending_size);
  pending_size = 0;
  return written;
}

// The descriptor of the log whose name is `base` and the process number,
// opened when the name changed; -1 when the file cannot be opened.
int log_descriptor(OpenLog& log, const char* base) {
  char number[16];
  const size_t digits = static_cast<size_t>(std::snprintf(number, sizeof number, ".%04d", process_number));
  const size_t length = std::strlen(base);
  const bool same = log.name.size() == length + digits && log.name.compare(0, length, base) == 0 &&
                    log.name.compare(length, digits, number) == 0;
  if (same && log.fd >= 0) return log.fd;
  const bool run_log = &log == &open_logs[kRunLog];
  if (run_log) write_pending();
  if (log.fd >= 0) close(log.fd);
  log.fd = -1;
  if (!same) {
    try {
      log.name.assign(base, length).append(number, digits);
    } catch (const std::exception&) {  // no memory for the name: as a log that cannot be opened
      log.name.clear();
      return -1;
    }
    log.named_on_stderr = false;
  }
  log.fd = open(log.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (log.fd < 0 && run_log) tell_unwritable(log, errno);
  return log.fd;
}

// Writes an error record (a blank and the message) to the error log named
// by `base`; log_mutex is held.
void write_error_record(const char* base, const char* record, int length) {
  if (errors_to_stderr) {
    (void)!write(STDERR_FILENO, record + 1, static_cast<size_t>(length - 1));
    return;
  }
  // The run log up to this failure comes first.
  write_pending();
  const int fd = log_descriptor(open_logs[kErrorLog], base);
  if (fd >= 0 && write(fd, record, static_cast<size_t>(length)) == length) {
    if (echo_errors && clear_progress_line()) (void)!write(STDERR_FILENO, record + 1, static_cast<size_t>(length - 1));
    return;
  }
  // A failure must not pass unseen: an error line the error log cannot
  // take goes to standard error.
  (void)!write(STDERR_FILENO, record, static_cast<size_t>(length));
}

// Adds run-log records to the gathered ones (more than the buffer holds go
// straight to the file); log_mutex is held.
void append_run_records(const char* base, const char* records, size_t length) {
  if (log_descriptor(open_logs[kRunLog], base) < 0) return;
  if (!flush_at_exit) {
    std::atexit(flush_logs);
    flush_at_exit = true;
  }
  if (pending_size + length <= kRunLogBuffer) {
    std::memcpy(pending + pending_size, records, length);
    pending_size += length;
    return;
  }
  write_pending();
  if (length >= kRunLogBuffer) {
    write_run_log(records, length);
    return;
  }
  std::memcpy(pending, records, length);
  pending_size = length;
}

const char* log_base(bool error_log) {
  const char* base = std::getenv(error_log ? "FILTER_ERRFILE" : "FILTER_LOGFILE");
  if (base != nullptr) return base;
  return error_log ? "./morv_filter.err" : "./morv_filter.log";
}

void write_record(bool error_log, const char* record, size_t length) {
  std::lock_guard<std::mutex> lock(log_mutex);
  if (error_log) {
    write_error_record(log_base(true), record, static_cast<int>(length));
  } else {
    append_run_records(log_base(false), record, length);
  }
}

// A held error record: its length in two bytes, then its bytes.
const size_t kErrorHead = 2;

}  // namespace

void filter_message(int kind, const char* format, ...) {
  const bool error_log = kind == kErrorLog;

  // A blank, then the message.
  char record[1 + kTextBuffer];
  record[0] = ' ';
  char* message = record + 1;
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(message, kTextBuffer, format, args);
  va_end(args);
  const size_t length = 1 + static_cast<size_t>(written < 0 ? 0 : std::min(written, static_cast<int>(kTextBuffer) - 1));

  if (thread_piece.logs != nullptr) {
    thread_piece.logs->take(error_log, record, length);
  } else {
    write_record(error_log, record, length);
  }
}

void flush_logs() {
  std::lock_guard<std::mutex> lock(log_mutex);
  write_pending();
}

void set_log_process(int number) {
  std::lock_guard<std::mutex> lock(log_mutex);
  process_number = number;
}

std::string log_file_name(int kind, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, ".%04d", number);
  return std::string(log_base(kind == kErrorLog)) + digits;
}

void set_error_echo(bool on) {
  std::lock_guard<std::mutex> lock(log_mutex);
  echo_errors = on;
}

void set_errors_to_stderr(bool on) {
  std::lock_guard<std::mutex> lock(log_mutex);
  errors_to_stderr = on;
}

OrderedLogs::OrderedLogs(int64_t pieces, std::function<void(int64_t)> handed_on)
    : pieces_(pieces), handed_on_(std::move(handed_on)), piece_(static_cast<size_t>(pieces)) {
  if (pieces_ > 0) piece_[0].state = kTurn;
}

void OrderedLogs::begin_piece(int64_t piece) {
  assert(thread_piece.logs == nullptr && piece >= 0 && piece < pieces_);
  thread_piece = ThreadPiece{this, piece, false};
}

void OrderedLogs::end_piece(bool ok) {
  assert(thread_piece.logs == this);
  const int64_t piece = thread_piece.piece;
  const bool first = thread_piece.direct;
  thread_piece = ThreadPiece();
  if (stopped_) {
    release(piece);
    return;
  }
  uint8_t under_way = kUnderWay;
  if (!first && piece_[piece].state.compare_exchange_strong(under_way, ok ? kSucceeded : kFailed)) return;
  // Its turn has come: what it holds is written, and the pieces after it
  // are handed on to.
  write_held(piece);
  hand_on(piece, ok);
}

bool OrderedLogs::all_succeeded() { return next_ == pieces_; }

size_t OrderedLogs::most_held() { return most_held_; }

void OrderedLogs::take(bool error_log, const char* record, size_t length) {
  const int64_t piece = thread_piece.piece;
  while (!thread_piece.direct) {
    if (stopped_) {
      release(piece);
      return;
    }
    const int64_t released = released_;
    if (turn_of(piece)) break;
    if (hold(piece, error_log, record, length)) return;
    wait_for_room(piece, released);
  }
  write_record(error_log, record, length);
}

// Whether it is the turn of `piece`: then it writes what it holds, and its
// records from here on go straight to the logs.
bool OrderedLogs::turn_of(int64_t piece) {
  if (piece_[piece].state.load(std::memory_order_acquire) != kTurn) return false;
  write_held(piece);
  thread_piece.direct = true;
  wake_waiting();
  return true;
}

// Adds a record to what `piece` holds; false when that would pass the bound
// or there is no memory for it.
bool OrderedLogs::hold(int64_t piece, bool error_log, const char* record, size_t length) {
  std::vector<char>& held = error_log ? piece_[piece].errors : piece_[piece].run_log;
  const size_t head = error_log ? kErrorHead : 0;
  const size_t needed = held.size() + head + length;
  if (needed > held.capacity()) {
    // Twice the room, or what is left under the bound; the bound holds
    // whatever the other threads take meanwhile.
    const size_t before = held.capacity();
    const size_t left = kMostHeldLogBytes - std::min(kMostHeldLogBytes, held_bytes_.load());
    const size_t grown = std::max(needed, std::min(2 * before, before + left));
    const size_t more = grown - before;
    const size_t now = held_bytes_.fetch_add(more) + more;
    if (now > kMostHeldLogBytes) {
      held_bytes_ -= more;
      return false;
    }
    try {
      held.reserve(grown);
    } catch (const std::exception&) {
      held_bytes_ -= more;
      return false;
    }
    held_bytes_ += held.capacity() - grown;  // what the vector took, should it take more
    size_t most = most_held_.load();
    while (now > most && !most_held_.compare_exchange_weak(most, now)) {
    }
  }
  // Within the capacity: nothing below allocates.
  if (error_log) {
    const uint16_t size = static_cast<uint16_t>(length);
    held.insert(held.end(), reinterpret_cast<const char*>(&size), reinterpret_cast<const char*>(&size) + kErrorHead);
  }
  held.insert(held.end(), record, record + length);
  return true;
}

// Waits until held memory was given back since the count of releases was
// `released`, the turn of `piece` has come or nothing more is written.
void OrderedLogs::wait_for_room(int64_t piece, int64_t released) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiting_;
  turn_.wait(lock, [&] { return stopped_ || piece_[piece].state == kTurn || released_ != released; });
  --waiting_;
}

// Wakes the waiting threads to look again (each checks and waits under
// mutex_, so none misses a change made before).
void OrderedLogs::wake_waiting() {
  if (waiting_ == 0) return;
  { std::lock_guard<std::mutex> lock(mutex_); }
  turn_.notify_all();
}

// `piece`, the first not handed on, has ended with all its records
// written: hands on to the pieces after it, writing what those that have
// ended hold, up to one under way, whose turn it is then, or one that
// failed. One thread at a time does this, the one whose turn it is.
void OrderedLogs::hand_on(int64_t piece, bool ok) {
  for (;;) {
    if (!ok) {
      stopped_ = true;
      break;
    }
    handed_on_(piece);
    next_ = ++piece;
    if (piece == pieces_) break;
    uint8_t under_way = kUnderWay;
    if (piece_[piece].state.compare_exchange_strong(under_way, kTurn)) break;
    ok = under_way == kSucceeded;
    write_held(piece);
  }
  wake_waiting();
}

// Writes what `piece` holds and gives its memory back: its thread does when
// its turn comes, the thread that hands on after it ended. Each log
// receives the piece's records in their order.
void OrderedLogs::write_held(int64_t piece) {
  const Piece& held = piece_[piece];
  if (held.run_log.empty() && held.errors.empty()) return;
  {
    std::lock_guard<std::mutex> lock(log_mutex);
    if (!held.run_log.empty()) append_run_records(log_base(false), held.run_log.data(), held.run_log.size());
    for (size_t at = 0; at < held.errors.size();) {
      uint16_t length = 0;
      std::memcpy(&length, held.errors.data() + at, kErrorHead);
      write_error_record(log_base(true), held.errors.data() + at + kErrorHead, length);
      at += kErrorHead + length;
    }
  }
  release(piece);
}

void OrderedLogs::release(int64_t piece) {
  Piece& held = piece_[piece];
  const size_t bytes = held.run_log.capacity() + held.errors.capacity();
  if (bytes == 0) return;
  held_bytes_ -= bytes;
  ++released_;
  std::vector<char>().swap(held.run_log);
  std::vector<char>().swap(held.errors);
}

}  // namespace morv
