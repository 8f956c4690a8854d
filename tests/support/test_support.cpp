/*
 * Gives tests temporary folders, plain file access, sample lookup and ways to run the programs
 * under test as separate processes. run_filter, run_inspect and run_program each build a shell
 * command; run_in redirects its output into the run's folder, and result_in collects exit status,
 * output and logs from there. start_filter and wait_filter do the same in two halves, for tests
 * that act while the filter runs. LogsIn instead points the logs of the test process itself at a
 * folder, through environment variables.
 */
#include "test_support.h"

#include "io/filter_message.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace morv;

TempDir::TempDir() {
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char pattern[] = "/tmp/morv_test_XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::string command = "rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) {
    // nothing more to do: a folder left in /tmp harms no later test
  }
}

// A file that cannot be opened reads as empty text. result_in relies on this for logs that a run
// did not create.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// True for folders as well, since only the success of stat counts.
bool file_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Sorted, because readdir gives no fixed order. A folder that cannot be opened gives an empty
// list, which samples_folder relies on.
std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {
std::string right_aligned(long long value, size_t width) {
  const std::string digits = std::to_string(value);
  // A number wider than the column is kept whole: 7 in width 2 gets one blank, 123 gets none.
  return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
}
}  // namespace

std::string element_type_count_lines(const std::map<int, int64_t>& counts) {
  // The cell types the block lists, in code order, as the log names them.
  const std::map<int, std::string> names = {{2, "Trai"},    {3, "Quad"},      {4, "Tetra"},
                                            {5, "Pyramid"}, {6, "Prism"},     {7, "Hexa"},
                                            {9, "Trai2"},   {10, "Quad2"},    {11, "Tetra2"},
                                            {12, "Pyramid2"}, {13, "Prism2"}, {14, "Hexa2"}};
  std::string lines;
  // Every listed type gets a line, with 0 when `counts` lacks it; codes outside the list are
  // ignored.
  for (const auto& [code, name] : names) {
    std::string column = name;
    column.resize(8, ' ');
    const auto count = counts.find(code);
    lines += " |||| " + column + "(type" + right_aligned(code, 2) + ")  : " +
             right_aligned(count == counts.end() ? 0 : count->second, 10) + "\n";
  }
  return lines;
}

// Chooses one folder for the whole kind: the bundled one serves only when the shared one is
// missing or empty.
std::string samples_folder(const std::string& kind) {
  const std::string shared = std::string(MORV_SHARED_DATA) + "/" + kind;
  return list_dir(shared).empty() ? std::string(MORV_TEST_DATA) + "/" + kind : shared;
}

// Chooses by the single file, so a shared folder lacking it does not hide the bundled copy.
// Returns empty text when neither has it.
std::string sample_folder(const std::string& kind, const std::string& file) {
  for (const char* root : {MORV_SHARED_DATA, MORV_TEST_DATA}) {
    const std::string folder = std::string(root) + "/" + kind;
    if (file_exists(folder + "/" + file)) return folder;
  }
  return "";
}

std::string missing_sample(const std::string& kind, const std::string& file) {
  return file + " is neither in " + MORV_SHARED_DATA + "/" + kind + " nor bundled in " +
         MORV_TEST_DATA + "/" + kind;
}

namespace {
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // Inside single quotes the shell knows no escape, so a quote ends the string, is added
    // escaped, and opens a new one: it's becomes 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// `command` followed by the words.
std::string with_words(std::string command, const std::vector<std::string>& words) {
  // Quoting each word keeps blanks and shell characters literal, and an empty word remains an
  // argument of its own.
  for (const std::string& word : words) command += " " + quoted(word);
  return command;
}

// The result of a run in `dir` that ended with the wait status `raw`.
RunResult result_in(const std::string& dir, int raw) {
  RunResult result;
  // Death by a signal is reported as a shell would, as 128 plus the signal number: signal 9 gives
  // 137.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  result.out = read_file(dir + "/stdout.txt");
  result.err = read_file(dir + "/stderr.txt");
  // The programs are given the name run.log, but the file to read ends in .0000.
  result.run_log = read_file(dir + "/run.log.0000");
  result.error_log = read_file(dir + "/err.log.0000");
  return result;
}

// Runs `command` followed by the arguments in `dir`, with its output in
// files there.
RunResult run_in(const std::string& dir, std::string command, const std::vector<std::string>& args) {
  // Callers put a cd in front, and the shell opens these files after it, so `dir` should be an
  // absolute path, as TempDir's is.
  command = with_words(command, args) + " >" + quoted(dir + "/stdout.txt") + " 2>" + quoted(dir + "/stderr.txt");
  return result_in(dir, std::system(command.c_str()));
}

}  // namespace

RunResult run_filter(const std::string& dir, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, int threads, const std::vector<std::string>& launcher,
                     int timeout_seconds) {
  // Builds the order env, assignments, launcher, timeout, filter, arguments. env takes the first
  // word without "=" as its command, so assignments must come first. A later assignment of the
  // same name wins, so `env` can override the log files and the thread count.
  std::string command = "cd " + quoted(dir) + " && env FILTER_LOGFILE=" + quoted(dir + "/run.log") +
                        " FILTER_ERRFILE=" + quoted(dir + "/err.log");
  // With 0 threads the filter inherits whatever OMP_NUM_THREADS the test process has.
  if (threads > 0) command += " OMP_NUM_THREADS=" + std::to_string(threads);
  command = with_words(with_words(command, env), launcher);
  // timeout sends its stop signal after the limit and kills 5 seconds later if the process still
  // runs. It stands behind the launcher, so the limit applies to what the launcher starts.
  if (timeout_seconds > 0) command += " timeout -k 5 " + std::to_string(timeout_seconds);
  return run_in(dir, command + " " + quoted(MORV_FILTER_BIN), args);
}

// Returns at once with the process id of the filter itself, with no shell in between, so a signal
// sent to it reaches the filter. Pass the id to wait_filter to collect the result.
int start_filter(const std::string& dir, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: as run_filter's shell would run it.
  const int out = open((dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Status 127 is what a shell gives for a command it cannot run. _exit skips the exit handlers
  // and stream buffers copied from the test process.
  if (chdir(dir.c_str()) != 0 || out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
  setenv("FILTER_LOGFILE", (dir + "/run.log").c_str(), 1);
  setenv("FILTER_ERRFILE", (dir + "/err.log").c_str(), 1);
  std::vector<char*> argv = {const_cast<char*>(MORV_FILTER_BIN)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  execv(MORV_FILTER_BIN, argv.data());
  // Reached only when execv fails, as it does not return on success.
  _exit(127);
}

RunResult wait_filter(const std::string& dir, int pid) {
  int raw = 0;
  // A signal to the test process can interrupt the wait, so it is repeated until the child has
  // ended.
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return result_in(dir, raw);
}

RunResult run_inspect(const std::string& dir, const std::vector<std::string>& args,
                      const std::vector<std::string>& wrapper) {
  // Sets no log variables; the result's log fields hold what an earlier filter run left in `dir`.
  return run_in(dir, with_words("cd " + quoted(dir) + " &&", wrapper) + " " + quoted(MORV_INSPECT_BIN), args);
}

RunResult run_program(const std::string& dir, const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env) {
  return run_in(dir, with_words("cd " + quoted(dir) + " && env", env) + " " + quoted(program), args);
}

// Replaces any param.txt in `dir`; the bare name suffices because run_filter changes into that
// folder.
RunResult run_with_params(const std::string& dir, const std::vector<std::string>& lines,
                          int threads) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  write_file(dir + "/param.txt", text);
  return run_filter(dir, {"param.txt"}, {}, threads);
}

LogsIn::LogsIn(const std::string& dir) : dir_(dir) {
  // The environment belongs to the whole process, so with two of these objects alive the later one
  // decides for both.
  setenv("FILTER_LOGFILE", (dir + "/run.log").c_str(), 1);
  setenv("FILTER_ERRFILE", (dir + "/err.log").c_str(), 1);
}

LogsIn::~LogsIn() {
  // Flushes while the folder still exists: ReaderTest declares its TempDir first, so the folder is
  // destroyed after this object.
  flush_logs();
  unsetenv("FILTER_LOGFILE");
  unsetenv("FILTER_ERRFILE");
}

std::string LogsIn::run_log() const {
  // Messages may still be buffered in this process; without the flush the file could lack the
  // latest ones.
  flush_logs();
  return read_file(dir_ + "/run.log.0000");
}
std::string LogsIn::error_log() const { return read_file(dir_ + "/err.log.0000"); }

// Everything is read into the result because the folder vanishes on return. `lines` must name the
// input relative to that folder, and out_dir is added here.
Conversion convert_file(const std::string& name, const std::string& bytes, std::vector<std::string> lines,
                        int threads) {
  TempDir dir;
  write_file(dir / name, bytes);
  mkdir((dir / "out").c_str(), 0755);
  lines.push_back("out_dir=out");
  Conversion conversion;
  conversion.error_log = run_with_params(dir.path(), lines, threads).error_log;
  // Sorted names, each followed by its file's bytes, make one text, so two conversions can be
  // compared with a single ==.
  for (const std::string& file : list_dir(dir / "out"))
    conversion.output += file + "\n" + read_file(dir / ("out/" + file));
  return conversion;
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

FileTotals folder_totals(const std::string& dir) {
  FileTotals totals{0, 0};
  for (const std::string& name : list_dir(dir)) {
    struct stat info;
    // lstat does not follow links, so only regular files directly in the folder count, not links
    // or subfolders.
    if (lstat((dir + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    ++totals.first;
    totals.second += info.st_size;
  }
  return totals;
}

// Reads the numbers after the first ": ", so "out: 3 files, 120 bytes in 1 s" gives 3 and 120.
// Text of another form gives -1 for both, which no result of folder_totals can equal.
FileTotals summary_totals(const std::string& summary) {
  long long files = -1;
  long long bytes = -1;
  const size_t at = summary.find(": ");
  if (at == std::string::npos ||
      std::sscanf(summary.c_str() + at, ": %lld files, %lld bytes in", &files, &bytes) != 2)
    return {-1, -1};
  return {files, bytes};
}

std::string lines_starting(const std::string& text, const std::string& start) {
  std::string lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, start.size(), start) == 0) lines += line + "\n";
  return lines;
}
