#include "run/output_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <utility>

#include "io/filter_message.h"
#include "io/log_texts.h"
#include "run/log_texts.h"

namespace morv {

namespace {

using FileId = std::pair<dev_t, ino_t>;

// The file that `path` names, after every link.
bool file_id(const std::string& path, FileId& id) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  id = FileId(info.st_dev, info.st_ino);
  return true;
}

// Whether `path` still names the file open at `fd`. Async-signal-safe.
bool names_file(const char* path, int fd) {
  struct stat named;
  struct stat held;
  return stat(path, &named) == 0 && fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

// The files a run reads, each with what it is and its name for the
// refusal line ("the input file in/box.inp").
using Inputs = std::map<FileId, std::string>;

void add_input(Inputs& inputs, const char* what, const std::string& path) {
  FileId id;
  if (file_id(path, id)) inputs.emplace(id, std::string(what) + " " + path);
}

// False after the refusal line when the file at `path` is one of the inputs.
bool spares_inputs(const Inputs& inputs, const char* writer, const std::string& path) {
  FileId id;
  if (!file_id(path, id)) return true;
  const auto input = inputs.find(id);
  if (input == inputs.end()) return true;
  filter_message(kErrorLog, kOverwriteInputError, writer, path.c_str(), input->second.c_str());
  return false;
}

// The folders of a prefix ("a/b/" of "a/b/box"), where its names lie.
std::string prefix_folders(const std::string& prefix) {
  const size_t slash = prefix.rfind('/');
  return slash == std::string::npos ? std::string() : prefix.substr(0, slash + 1);
}

// The paths of the files there now whose names a pass holds, in name order.
std::vector<std::string> present_names(const std::vector<PassNames>& passes) {
  std::map<std::string, std::vector<const PassNames*>> by_folder;
  for (const PassNames& pass : passes) by_folder[prefix_folders(pass.names.prefix)].push_back(&pass);
  std::vector<std::string> paths;
  for (const auto& [folders, in_folder] : by_folder) {
    DIR* dir = opendir(in_folder[0]->names.path(folders).c_str());
    if (dir == nullptr) continue;
    while (const dirent* entry = readdir(dir)) {
      const std::string name = folders + entry->d_name;
      for (const PassNames* pass : in_folder) {
        if (!pass->holds(name)) continue;
        paths.push_back(pass->names.path(name));
        break;
      }
    }
    closedir(dir);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// What a run that stops before its end removes. A handler of SIGINT,
// SIGTERM or SIGHUP may only call async-signal-safe functions, so it walks
// a table made before it is armed and not changed while it is.
struct Removal {
  std::string path;
  int fd;  // >= 0: removed only while the name is still the file open there
};
std::vector<Removal> removals;
std::atomic<bool> armed{false};

void remove_armed() {
  if (!armed.load()) return;
  for (const Removal& removal : removals) {
    if (removal.fd < 0 || names_file(removal.path.c_str(), removal.fd)) unlink(removal.path.c_str());
  }
}

extern "C" void remove_and_stop(int signal_number) {
  remove_armed();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Whether the handler was installed for each signal: one that the run was
// started to ignore (nohup) stays ignored.
bool caught[std::size(kStopSignals)];

void arm(std::vector<Removal> table) {
  assert(!armed.load());
  removals = std::move(table);
  armed = true;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    struct sigaction current;
    caught[i] = sigaction(kStopSignals[i], nullptr, &current) == 0 && current.sa_handler != SIG_IGN;
    if (caught[i]) ::signal(kStopSignals[i], remove_and_stop);
  }
}

void disarm() {
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (caught[i]) ::signal(kStopSignals[i], SIG_DFL);
  }
  armed = false;
  removals.clear();
}

}  // namespace

OutputSet::OutputSet(std::string param_file, const ProcessGroup& group)
    : param_file_(std::move(param_file)), group_(group) {}

OutputSet::~OutputSet() {
  if (!formed_) return;
  remove_armed();
  disarm();
  release_parts(false);
}

bool OutputSet::names_spare_inputs(const FilterParam& param, const Reader& reader,
                                   const std::vector<PassNames>& passes,
                                   const std::vector<std::string>& type_files) const {
  Inputs inputs;
  for (const std::string& path : reader.input_files(param.start_step, param.end_step))
    add_input(inputs, kInputFileName, path);
  add_input(inputs, kParameterFileName, param_file_);
  for (int p = 0; p < group_.size(); ++p) {
    add_input(inputs, kRunLogName, log_file_name(kRunLog, p));
    add_input(inputs, kErrorLogName, log_file_name(kErrorLog, p));
  }
  for (const std::string& path : type_files) {
    if (!spares_inputs(inputs, kSplitWriterName, path)) return false;
  }
  for (const std::string& path : present_names(passes)) {
    if (!spares_inputs(inputs, kConversionWriterName, path)) return false;
  }
  return true;
}

bool OutputSet::lock_parts(const std::vector<PassNames>& passes) {
  for (const PassNames& pass : passes) {
    const OutputNames& names = pass.names;
    HeldPart part{names.prefix, names.path(names.index_part_name()), names.path(names.index_name()), -1, false};
    // Not blocking while it opens, so that a FIFO of that name cannot hang
    // the run; the mode is that of the files fopen makes.
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC;
    part.fd = open(part.path.c_str(), flags | O_EXCL, 0666);
    part.created = part.fd >= 0;
    if (part.fd < 0 && errno == EEXIST) part.fd = open(part.path.c_str(), flags, 0666);
    if (part.fd < 0) {
      filter_message(kErrorLog, kFileOpenError, part.path.c_str(), std::strerror(errno));
      return false;
    }
    fcntl(part.fd, F_SETFL, fcntl(part.fd, F_GETFL) & ~O_NONBLOCK);
    const bool locked = flock(part.fd, LOCK_EX | LOCK_NB) == 0;
    const int error = errno;
    // A file system mounted without locks (Lustre without flock) must not stop
    // every run: the run goes on unguarded, and says so in the run log.
    const bool no_locks = !locked && (error == ENOSYS || error == ENOLCK || error == EOPNOTSUPP);
    if (no_locks) {
      filter_message(kRunLog, kUnlockedIndexReport, part.path.c_str(), std::strerror(error));
    }
    // A run that has just finished may have renamed the file it locked.
    if ((!locked && !no_locks) || !names_file(part.path.c_str(), part.fd)) {
      close(part.fd);
      if (!locked && error != EWOULDBLOCK) {
        filter_message(kErrorLog, kIndexLockError, part.path.c_str(), std::strerror(error));
      } else {
        filter_message(kErrorLog, kOtherRunError, names.path(names.prefix).c_str());
      }
      return false;
    }
    parts_.push_back(part);
  }
  return true;
}

void OutputSet::release_parts(bool remove_made) {
  for (const HeldPart& part : parts_) {
    if (remove_made && part.created && names_file(part.path.c_str(), part.fd)) unlink(part.path.c_str());
    close(part.fd);
  }
  parts_.clear();
}

bool OutputSet::form(const FilterParam& param, const Reader& reader, const std::vector<PassNames>& passes,
                     const std::vector<std::string>& type_files) {
  assert(!formed_);
  const bool taken = group_.rank() != 0 ||
                     (names_spare_inputs(param, reader, passes, type_files) && lock_parts(passes));
  if (!group_.all_ok(taken)) {
    release_parts(true);
    return false;
  }
  // An index file of an earlier run must not vouch for this run's files.
  for (const HeldPart& part : parts_) unlink(part.final_path.c_str());
  std::vector<Removal> table;
  for (const HeldPart& part : parts_) table.push_back({part.path, part.fd});
  for (const std::string& path : type_files) table.push_back({path, -1});
  arm(std::move(table));
  formed_ = true;
  return true;
}

int OutputSet::index_part_fd(const std::string& prefix) const {
  for (const HeldPart& part : parts_) {
    if (part.prefix == prefix) return part.fd;
  }
  return -1;
}

bool OutputSet::finish() {
  if (!formed_) return true;
  size_t renamed = 0;
  for (; renamed < parts_.size(); ++renamed) {
    const HeldPart& part = parts_[renamed];
    if (!names_file(part.path.c_str(), part.fd)) {
      filter_message(kErrorLog, kIndexReplacedError, part.path.c_str(), part.final_path.c_str());
      break;
    }
    if (std::rename(part.path.c_str(), part.final_path.c_str()) != 0) {
      filter_message(kErrorLog, kIndexRenameError, part.path.c_str(), part.final_path.c_str());
      break;
    }
  }
  const bool complete = renamed == parts_.size();
  if (!group_.all_ok(complete)) {
    // The set is not complete: none of its index files is final.
    for (size_t i = 0; i < renamed; ++i) {
      if (names_file(parts_[i].final_path.c_str(), parts_[i].fd)) unlink(parts_[i].final_path.c_str());
    }
    return false;
  }
  disarm();
  release_parts(false);
  formed_ = false;
  return true;
}

}  // namespace morv
