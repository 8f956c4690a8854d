/*
 * Keeps one temporary folder tree per process, made on the first call of paths() and removed at
 * exit. Each put_fuzz_files empties the input folder and the error log before it writes, so the
 * size that fuzz_error_log_bytes gives afterwards belongs to the current input. A failure to make
 * or write a file throws.
 */
#include "fuzz_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

struct FuzzPaths {
  std::string root;
  std::string input;
  std::string run_log;
  std::string error_log;
};

FuzzPaths make_folders() {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/morv_fuzz_XXXXXX";
  // mkdtemp replaces the X's in place, so root holds the real name from here on.
  if (mkdtemp(root.data()) == nullptr) throw std::runtime_error("can not make " + root);
  const FuzzPaths paths{root, root + "/in", root + "/run.log", root + "/err.log"};
  if (mkdir(paths.input.c_str(), 0755) != 0) throw std::runtime_error("can not make " + paths.input);
  // filter_message appends ".0000" to these. Nothing reads the run log: it
  // goes to /dev/null, which saves a file write for every line of it.
  if (symlink("/dev/null", (paths.run_log + ".0000").c_str()) != 0)
    throw std::runtime_error("can not link the run log to /dev/null");
  setenv("FILTER_LOGFILE", paths.run_log.c_str(), 1);
  setenv("FILTER_ERRFILE", paths.error_log.c_str(), 1);
  return paths;
}

void remove_folders();

const FuzzPaths& paths() {
  static const FuzzPaths made = make_folders();
  // Registered after made is built, so remove_folders runs before made is destroyed and can still
  // read the paths.
  static const int removed_at_exit = std::atexit(remove_folders);
  (void)removed_at_exit;
  return made;
}

// The logs stay open in filter_message: they are emptied, not removed.
void empty_log(const std::string& base) {
  const std::string path = base + ".0000";
  // A log that does not exist yet is as good as empty, hence no message for ENOENT.
  if (truncate(path.c_str(), 0) != 0 && errno != ENOENT) std::perror(path.c_str());
}

void empty_input_folder() {
  DIR* dir = opendir(paths().input.c_str());
  if (dir == nullptr) throw std::runtime_error("can not read " + paths().input);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = paths().input + "/" + name;
    // rmdir covers an empty directory, which unlink refuses.
    if (unlink(path.c_str()) != 0 && rmdir(path.c_str()) != 0) std::perror(path.c_str());
  }
  closedir(dir);
}

// rmdir needs empty folders, so the files and logs go first, then the input folder, then the root.
// For the run log this removes the link, not /dev/null.
void remove_folders() {
  empty_input_folder();
  for (const std::string& log : {paths().run_log, paths().error_log}) unlink((log + ".0000").c_str());
  rmdir(paths().input.c_str());
  rmdir(paths().root.c_str());
}

}  // namespace

const std::string& fuzz_folder() { return paths().input; }

void put_fuzz_files(const std::vector<FuzzFile>& files) {
  empty_input_folder();
  empty_log(paths().error_log);
  for (const FuzzFile& file : files) {
    const std::string path = paths().input + "/" + file.name;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(file.bytes.data(), 1, file.bytes.size(), out) != file.bytes.size() ||
        std::fclose(out) != 0)
      throw std::runtime_error("can not write " + path);
  }
}

int64_t fuzz_error_log_bytes() {
  struct stat info;
  // A log that does not exist counts as 0 bytes.
  return stat((paths().error_log + ".0000").c_str(), &info) == 0 ? info.st_size : 0;
}
