// The run log and the error log.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace morv {

enum { kErrorLog = 0, kRunLog = 1 };

// Formats the message like printf and appends one record (a blank and the
// message, at most 255 characters of it) to the error log (kind 0) or the
// run log (kind 1). The log names come from FILTER_ERRFILE / FILTER_LOGFILE,
// read on every call, followed by the process number as ".%04d" (".0000"
// for a run of one process). An error record is on disk when
// the call returns; run-log records are gathered and written by flush_logs,
// before every error record, when the buffer fills, and at exit. Calls from
// several threads never mix their records. A record the error log cannot
// take goes to standard error instead; a run log that cannot be opened or
// written is named there once. Never throws: the logs gather their records
// in a buffer of fixed size, and a record of OrderedLogs that finds no
// memory to be held waits for room or its turn instead.
void filter_message(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes the run-log records gathered so far: at the end of each stage.
void flush_logs();

// The process number of the log names, from the first record on.
void set_log_process(int number);

// The name of the error log (kErrorLog) or the run log (kRunLog) of
// process `number`, as the records of that process go to it now.
std::string log_file_name(int kind, int number);

// Every error-log record goes to standard error as well (the command line's
// console view of a failure); off by default.
void set_error_echo(bool on);

// The most bytes of records that OrderedLogs holds at once, whatever the
// number of pieces and threads.
const size_t kMostHeldLogBytes = size_t{4} << 20;

// Work shared out on threads in pieces numbered from 0, whose records reach
// the logs as if one thread had done the pieces one after another: the
// thread of the first piece not yet ended writes its records as they come,
// the others hold theirs until the pieces before them have ended, at most
// kMostHeldLogBytes in all. A thread whose record would pass that bound, or
// finds no memory to hold it, waits until held records are written or its
// piece is the first. After a piece that failed nothing of the later
// pieces is written. The threads begin the pieces in ascending order, each
// right after taking it, so that a waiting thread always waits for pieces
// that are under way.
class OrderedLogs {
 public:
  // `handed_on(piece)` runs for every piece that succeeded, after its
  // records, in piece order and one at a time (on any of the threads); it
  // must not throw.
  OrderedLogs(int64_t pieces, std::function<void(int64_t)> handed_on);
  OrderedLogs(const OrderedLogs&) = delete;
  OrderedLogs& operator=(const OrderedLogs&) = delete;

  // The calling thread's records are those of `piece` until end_piece.
  void begin_piece(int64_t piece);
  // Ends the calling thread's piece; `ok` false when it failed.
  void end_piece(bool ok);

  // After every piece has ended: whether all of them succeeded.
  bool all_succeeded();
  // The most bytes held at once so far.
  size_t most_held();

 private:
  friend void filter_message(int kind, const char* format, ...);
  void take(bool error_log, const char* record, size_t length);
  bool turn_of(int64_t piece);
  bool hold(int64_t piece, bool error_log, const char* record, size_t length);
  void wait_for_room(int64_t piece, int64_t released);
  void wake_waiting();
  void hand_on(int64_t piece, bool ok);
  void write_held(int64_t piece);
  void release(int64_t piece);

  // What becomes of a piece: under way until its thread ends it, or until
  // the piece before is handed on, which makes it the first (its turn).
  enum State : uint8_t { kUnderWay, kSucceeded, kFailed, kTurn };

  // A piece on a line of cache of its own: its state, and the records it
  // holds, filled by its thread alone until it ends: the run-log records one
  // after another, the error records each after its length in two bytes.
  struct alignas(64) Piece {
    std::atomic<uint8_t> state{kUnderWay};
    std::vector<char> run_log;
    std::vector<char> errors;
  };

  const int64_t pieces_;
  const std::function<void(int64_t)> handed_on_;
  std::vector<Piece> piece_;
  std::atomic<int64_t> next_{0};      // the first piece not handed on
  std::atomic<bool> stopped_{false};  // a failed piece was handed on to: nothing more is written
  std::atomic<size_t> held_bytes_{0};  // the memory of the records held
  std::atomic<size_t> most_held_{0};
  std::atomic<int64_t> released_{0};  // the times held memory was given back
  std::atomic<int> waiting_{0};        // threads waiting on turn_ for room or their turn
  std::mutex mutex_;
  std::condition_variable turn_;
};

// Error-log records go to standard error alone, and no log file is made:
// for tools that read an output set and keep no log.
void set_errors_to_stderr(bool on);

}  // namespace morv
