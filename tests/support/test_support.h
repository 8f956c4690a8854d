// Shared pieces of the tests: temporary folders, files, and runs of the real
// morv_filter binary.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Caller mistakes are asserts: death tests of them run only where asserts
// are on (the sanitizer build).
#ifdef NDEBUG
constexpr bool kAssertsOn = false;
#else
constexpr bool kAssertsOn = true;
#endif

// A fresh folder under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// Names of the files in a folder, sorted.
std::vector<std::string> list_dir(const std::string& path);

// Appends the bytes of a value to a byte string (little-endian machine).
template <class T>
void put(std::string& bytes, const T& value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}
// The values of a file of 4-byte numbers.
template <class T>
std::vector<T> read_array(const std::string& path) {
  std::string bytes = read_file(path);
  std::vector<T> values(bytes.size() / sizeof(T));
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
  return values;
}

// The run log's block of element-type counts, from " |||| Trai    (type 2)"
// to " |||| Hexa2   (type14)", one line per type with its count by cell code;
// codes not given count 0.
std::string element_type_count_lines(const std::map<int, int64_t>& counts);

// Public sample files of a kind ("stl", "ucd") are read from
// MORV_SHARED_DATA/<kind> when it is there, else from the few copies bundled
// in MORV_TEST_DATA/<kind>.
// The folder of a kind's samples: the shared one when it holds any file.
std::string samples_folder(const std::string& kind);
// The folder that holds the sample `file`, or "" when neither has it.
std::string sample_folder(const std::string& kind, const std::string& file);
// Why a test of the sample `file` is skipped when no folder has it.
std::string missing_sample(const std::string& kind, const std::string& file);

struct RunResult {
  int status = -1;  // exit status of the process
  std::string out;  // standard output
  std::string err;  // standard error
  std::string run_log;
  std::string error_log;
};

// Runs morv_filter with the given arguments in `dir`, the logs going to
// dir/run.log.0000 and dir/err.log.0000 (those of process 0). `env` holds
// extra NAME=value settings; `threads` sets OMP_NUM_THREADS when above 0;
// `launcher` holds the words of a command that starts it (mpirun -np 2). A
// run longer than `timeout_seconds` (when above 0) is killed and gets the
// status 124.
RunResult run_filter(const std::string& dir, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {}, int threads = 0,
                     const std::vector<std::string>& launcher = {}, int timeout_seconds = 0);

// morv_filter started as run_filter starts it, without waiting for it to
// end: its process id.
int start_filter(const std::string& dir, const std::vector<std::string>& args);
// Waits for the run that start_filter started in `dir`; a run that a signal
// ended gets the status 128 + its number, as a shell reports it.
RunResult wait_filter(const std::string& dir, int pid);

// Runs morv_inspect with the given arguments in `dir`, after the words of
// `wrapper` (a command such as xvfb-run -a that runs it).
RunResult run_inspect(const std::string& dir, const std::vector<std::string>& args,
                      const std::vector<std::string>& wrapper = {});

// Runs `program` with the given arguments in `dir`, with the NAME=value
// settings of `env` added to its environment.
RunResult run_program(const std::string& dir, const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {});

// Writes dir/param.txt from the lines and runs morv_filter on it.
RunResult run_with_params(const std::string& dir, const std::vector<std::string>& lines,
                          int threads = 0);

// A conversion of one input file in a fresh folder: `bytes` written as
// `name`, the parameter lines given and out_dir=out, on `threads` threads.
// The error log, and every output file as its name, a line feed and its
// bytes, in name order.
struct Conversion {
  std::string error_log;
  std::string output;
};
Conversion convert_file(const std::string& name, const std::string& bytes, std::vector<std::string> lines,
                        int threads);

// Each line followed by a line feed.
std::string joined_lines(const std::vector<std::string>& lines);
// The lines of `text` that start with `start`, in order, each followed by a
// line feed.
std::string lines_starting(const std::string& text, const std::string& start);

// Files and bytes: those in a folder (its regular files), or those that a
// summary line names ("converted …: 33 files, 182412 bytes in …"; -1, -1
// when it names none).
using FileTotals = std::pair<int64_t, int64_t>;
FileTotals folder_totals(const std::string& dir);
FileTotals summary_totals(const std::string& summary);

// Sets FILTER_LOGFILE and FILTER_ERRFILE of this process to files in `dir`
// for in-process tests; restores them at the end.
class LogsIn {
 public:
  explicit LogsIn(const std::string& dir);
  ~LogsIn();
  std::string run_log() const;
  std::string error_log() const;

 private:
  std::string dir_;
};
